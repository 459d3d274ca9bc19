#pragma once
// The page's own text (HTML, CSS and JavaScript from map/draw/page/), built into the program.

#include <string_view>

// The page up to where its data goes: the document's head with the style and the script, and
// the body's controls and canvases.
extern const std::string_view kPageHead;

// The page after its data: the script that starts it, and the document's end.
extern const std::string_view kPageTail;
