// Message boxes of the SDL backend, drawn with GTK (dialog_gtk.cpp).
#pragma once

// A modal box with an OK button, titled with the caption, above every other window.
// 0 when GTK cannot show one (no display).
int gtkMessageBox(const char* text, const char* caption, int isError);
