#pragma once
// Skin images come only from the installation's Image folder: a path that leaves it loads an
// empty image, as does a file that cannot be read; whatever is sized to it shrinks to nothing.

#include <string>

class CFormBitmap;

void LoadSkinImage(CFormBitmap& bitmap, const std::string& path);
