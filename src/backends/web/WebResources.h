#pragma once
// The program's pictures and sounds compiled into the browser build
// (cmake/EmbedResources.cmake writes the table; NAME@2x are the twice-sized pictures).

struct EmbeddedResource {
  const char* folder;
  const char* name;
  const unsigned char* bytes;
  unsigned size;
};

extern const EmbeddedResource kEmbeddedResources[];
extern const int kEmbeddedResourceCount;
