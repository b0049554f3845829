// Measures the saver's board in a screenshot of a black screen: where it stands, how big
// it is, and how sharp. Prints one line
//   LEFT TOP WIDTH HEIGHT DOUBLED STEP REFERENCE
// LEFT..HEIGHT: the bounding box of everything that is not black (the board).
// DOUBLED: the share of the board's 2 x 2 blocks whose four pixels are one colour, the
//   higher of the two alignments (about 1 for a picture enlarged by pixel doubling).
// STEP: the 99th percentile of the colour steps between neighbouring pixels inside the
//   board's tiles; a smooth enlargement to twice the size about halves it.
// REFERENCE: the same percentile over the 1x tiles of the least detailed of the three
//   pictures (resource files in PICTURES), what a sharp board shows at least.
// Use: board_sharpness SCREENSHOT PICTURES

#include <QDir>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

bool Black(QRgb pixel) { return (pixel & 0xFFFFFF) == 0; }

int Step(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The steps between horizontal and vertical neighbours where neither is black (the
// lines between tiles are).
void AddSteps(const QImage& image, const QRect& area, std::vector<int>& steps) {
  for (int y = area.top(); y < area.bottom(); ++y) {
    for (int x = area.left(); x < area.right(); ++x) {
      const QRgb here = image.pixel(x, y);
      if (Black(here)) continue;
      const QRgb right = image.pixel(x + 1, y);
      const QRgb below = image.pixel(x, y + 1);
      if (!Black(right)) steps.push_back(Step(here, right));
      if (!Black(below)) steps.push_back(Step(here, below));
    }
  }
}

int Percentile99(std::vector<int>& steps) {
  if (steps.empty()) return 0;
  const auto at = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100);
  std::nth_element(steps.begin(), at, steps.end());
  return *at;
}

QRect BoardBox(const QImage& image) {
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      if (Black(line[x])) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

double DoubledShare(const QImage& image, const QRect& box) {
  double best = 0.0;
  for (int offset = 0; offset < 2; ++offset) {
    long blocks = 0, doubled = 0;
    for (int y = box.top() + offset; y + 1 <= box.bottom(); y += 2) {
      for (int x = box.left() + offset; x + 1 <= box.right(); x += 2) {
        const QRgb a = image.pixel(x, y);
        if (Black(a)) continue;
        ++blocks;
        if (a == image.pixel(x + 1, y) && a == image.pixel(x, y + 1) && a == image.pixel(x + 1, y + 1))
          ++doubled;
      }
    }
    if (blocks > 0) best = std::max(best, static_cast<double>(doubled) / static_cast<double>(blocks));
  }
  return best;
}

int ReferenceStep(const QString& pictures) {
  int least = -1;
  for (const char* set : {"A", "B", "C"}) {
    std::vector<int> steps;
    const QStringList tiles = QDir(pictures).entryList({QString::fromLatin1(set) + QStringLiteral("5_*.bmp")}, QDir::Files);
    for (const QString& name : tiles) {
      const QImage tile = QImage(QDir(pictures).filePath(name)).convertToFormat(QImage::Format_RGB32);
      AddSteps(tile, tile.rect().adjusted(0, 0, -1, -1), steps);
    }
    if (steps.empty()) continue;
    const int step = Percentile99(steps);
    least = least < 0 ? step : std::min(least, step);
  }
  return least;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "use: board_sharpness SCREENSHOT PICTURES\n");
    return 2;
  }
  const QImage shot = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_RGB32);
  const int reference = ReferenceStep(QString::fromLocal8Bit(argv[2]));
  if (shot.isNull() || reference < 0) {
    std::fprintf(stderr, "board_sharpness: cannot read %s or the pictures in %s\n", argv[1], argv[2]);
    return 2;
  }
  const QRect box = BoardBox(shot);
  if (box.isEmpty()) {
    std::printf("0 0 0 0 0 0 %d\n", reference);
    return 0;
  }
  std::vector<int> steps;
  AddSteps(shot, box.adjusted(0, 0, -1, -1), steps);
  std::printf("%d %d %d %d %.3f %d %d\n", box.left(), box.top(), box.width(), box.height(),
              DoubledShare(shot, box), Percentile99(steps), reference);
  return 0;
}
