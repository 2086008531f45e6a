// Lines of Japanese and English from IPAGothic, the face the game writes its own texts in.
#pragma once
#include <string>

#include "font.hpp"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace assetgen {

class Typeface {
 public:
  explicit Typeface(const std::string& path);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  // One line of UTF-8 text in hard-edged pixels (no antialiasing, so the same font gives
  // the same pixels every run), `size` pixels high, thickened by `bold` pixels, with
  // `margin` empty pixels all round for an outline.
  Mask Line(const std::string& utf8, int size, int bold = 0, int margin = 0) const;

 private:
  FT_LibraryRec_* library_ = nullptr;
  FT_FaceRec_* face_ = nullptr;
};

}  // namespace assetgen
