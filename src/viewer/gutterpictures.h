// The thirteen pictures of the gutter, drawn by the program itself: the bookmark digits 0 to
// 9, the note mark and the two reference marks (references and case-law references).
//
// They are drawn rather than loaded so that they fit any slot width exactly and need no
// picture files; the main window and the table of contents use the same set.
#pragma once

#include "viewer/renderer.h"

namespace kodex::viewer {

// The default slot width w of the gutter pictures, pixels.
constexpr int kGutterPictureWidth = 12;

// The pictures for slots of width pixels (at least 8), each width x width.
tgutterpictures makeGutterPictures(int width = kGutterPictureWidth);

}  // namespace kodex::viewer
