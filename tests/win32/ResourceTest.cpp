// The program's Windows resources, linked into this test program as into the saver:
// found by the names the program uses, with the bytes of the files they came from.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

namespace {

// Looks in the running executable, since the module is null. The view points straight into the
// loaded image, so nothing is copied or freed, and a resource that isn't found gives an empty
// view.
std::string_view ResourceBytes(const char* name, const char* type) {
  HRSRC found = FindResourceA(nullptr, name, type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(nullptr, found);
  if (loaded == nullptr) return {};
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(nullptr, found)};
}

// Copies the bytes because `at` may not be aligned, and counts on a little-endian host for the
// order. Nothing checks the range: callers must know that `at + 4` lies within `bytes`.
std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// The 126 names of the 1x pictures: "A00", "A4_01" .. "C5_25".
std::set<std::string> PictureNames() {
  std::set<std::string> names;
  for (const char picture : {'A', 'B', 'C'}) {
    names.insert(std::string(1, picture) + "00");
    // Each picture gives 1 whole + 16 + 25 tiles = 42 names, so three give 126.
    for (int size : {4, 5})
      for (int tile = 1; tile <= size * size; ++tile) {
        char name[8];
        std::snprintf(name, sizeof name, "%c%d_%02d", picture, size, tile);
        names.insert(name);
      }
  }
  return names;
}

TEST(Win32Resources, EveryPictureUnderItsName) {
  std::set<std::string> names;
  EnumResourceNamesA(
      nullptr, RT_BITMAP,
      [](HMODULE, LPCSTR, LPSTR name, LONG_PTR found) -> BOOL {
        // A resource known by number carries that number in place of a pointer, and reading it as
        // a string would crash. Returning TRUE keeps the enumeration going.
        if (!IS_INTRESOURCE(name)) reinterpret_cast<std::set<std::string>*>(found)->insert(name);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&names));
  std::set<std::string> expected = PictureNames();
  EXPECT_EQ(expected.size(), 126u);
  // Walks a fresh set: names inserted into `expected` sort after their originals, so a loop over
  // `expected` itself would reach them and never end.
  for (const std::string& name : PictureNames()) expected.insert(name + "@2X");
  EXPECT_EQ(names, expected);  // resource names are kept in upper case, as the program asks
}

// Every picture has its drawing for a high scale, NAME@2x: exactly twice its size and,
// like it, 8 bits a pixel with a colour table.
TEST(Win32Resources, EveryPictureHasATwiceSizedDrawing) {
  // A bitmap resource starts at its info header, without the file header of a .bmp. A missing or
  // short one leaves the header all zero.
  auto header = [](const std::string& name) {
    BITMAPINFOHEADER info{};
    const std::string_view bytes = ResourceBytes(name.c_str(), RT_BITMAP);
    if (bytes.size() >= sizeof info) std::memcpy(&info, bytes.data(), sizeof info);
    return info;
  };
  for (const std::string& name : PictureNames()) {
    const BITMAPINFOHEADER one = header(name), two = header(name + "@2x");
    // Stops on a missing drawing, whose zero `biSize` fails here, before its sizes are compared.
    ASSERT_EQ(two.biSize, sizeof two) << name << "@2x";
    EXPECT_EQ(two.biWidth, 2 * one.biWidth) << name;
    EXPECT_EQ(two.biHeight, 2 * one.biHeight) << name;
    for (const auto& [info, which] : {std::pair{one, ""}, std::pair{two, "@2x"}}) {
      EXPECT_EQ(info.biBitCount, 8) << name << which;
      EXPECT_EQ(info.biCompression, static_cast<DWORD>(BI_RGB)) << name << which;
      // For 8 bits a pixel, 0 colours used means the full table of 256.
      EXPECT_TRUE(info.biClrUsed == 0 || info.biClrUsed == 256) << name << which;
    }
  }
}

TEST(Win32Resources, PicturesLoadAsBitmaps) {
  struct Case {
    const char* name;
    LONG width, height;
  };
  // The mixed-case names check that lookup ignores case. A width of 0 means only that the picture
  // must load, with no size compared.
  for (const Case& c : {Case{"A00", 108, 138}, Case{"C5_25", 72, 92}, Case{"b4_16", 0, 0},
                        Case{"A00@2x", 216, 276}, Case{"B4_07@2x", 180, 230}, Case{"c5_25@2X", 144, 184}}) {
    // Zero width and height without LR_DEFAULTSIZE keep the resource's own size. The bitmap isn't
    // shared, so each pass deletes its own.
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), c.name, IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bitmap, nullptr) << c.name;
    BITMAP info{};
    ASSERT_NE(GetObjectA(bitmap, sizeof info, &info), 0) << c.name;
    if (c.width != 0) {
      EXPECT_EQ(info.bmWidth, c.width) << c.name;
      EXPECT_EQ(info.bmHeight, c.height) << c.name;
    }
    DeleteObject(bitmap);
  }
}

TEST(Win32Resources, ThreeWaveSoundsWholeFiles) {
  const std::pair<const char*, std::size_t> sounds[] = {{"POSUN", 778}, {"BLBE", 13372}, {"PIVO", 452350}};
  for (const auto& [name, size] : sounds) {
    const std::string_view bytes = ResourceBytes(name, "WAVE");
    // Must stop on a wrong size, since the header reads below need at least 12 bytes.
    ASSERT_EQ(bytes.size(), size) << name;
    EXPECT_EQ(bytes.substr(0, 4), "RIFF") << name;
    // The RIFF length leaves out the tag and itself, 8 bytes: 778 gives 770.
    EXPECT_EQ(Le32(bytes, 4), size - 8) << name;
    EXPECT_EQ(bytes.substr(8, 4), "WAVE") << name;
  }
  EXPECT_TRUE(ResourceBytes("MISSING", "WAVE").empty());
}

TEST(Win32Resources, IconVersionNameAndManifest) {
  EXPECT_NE(LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100)), nullptr);
  char name[64] = {};
  EXPECT_GT(LoadStringA(GetModuleHandleA(nullptr), 1, name, sizeof name), 0);
  EXPECT_STREQ(name, "Varnok Puzzle");

  const std::string_view version = ResourceBytes(MAKEINTRESOURCEA(VS_VERSION_INFO), RT_VERSION);
  ASSERT_GT(version.size(), 40u);
  // VS_FIXEDFILEINFO follows the block header and its key "VS_VERSION_INFO" in UTF-16.
  const std::size_t fixed = version.find(std::string_view("\xBD\x04\xEF\xFE", 4));
  ASSERT_NE(fixed, std::string_view::npos);
  // The high half of the file version lies 8 bytes past the signature, major in the upper word:
  // 2.5 would read 0x00020005.
  EXPECT_EQ(Le32(version, fixed + 8), static_cast<std::uint32_t>(VARNOK_VERSION_MAJOR << 16 | VARNOK_VERSION_MINOR))
      << "FILEVERSION from the project's version";

  const std::string_view manifest = ResourceBytes(MAKEINTRESOURCEA(1), RT_MANIFEST);
  EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string_view::npos);
  EXPECT_NE(manifest.find("PerMonitorV2"), std::string_view::npos);
}

}  // namespace
