/*
 * Looks a bitmap up by resource name and replaces the held image, which a failed lookup leaves
 * null.
 */
#include "forms/Bitmaps.h"

#include "forms/Backend.h"

bool TBitmap::LoadFromResourceName(const std::string& name, bool keepColourTable) {
  peer_ = LoadBitmapPeer(name, keepColourTable);
  return peer_ != nullptr;
}

bool TBitmap::LoadScaledFromResourceName(const std::string& name, TSize size) {
  peer_ = LoadBitmapPeer(name, false, size);
  return peer_ != nullptr;
}
