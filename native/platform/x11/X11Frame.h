#pragma once
// The GL side of a window that shows the display at another size (X11Frame.cpp): an off-screen
// target of the display's full size for the frames a capture needs whole, drawn into the window
// afterwards by the GPU, and the black bars around a fitted picture. Rectangles are in GL pixels
// (x, y from the bottom, width, height). Each call leaves the GL state it found, except the
// framebuffer binding and the viewport, which the next frame's start sets.

namespace kvplat_x11 {

// Binds a target of w x h pixels (made on first use, or again at another size) for drawing;
// false when the context cannot make one (the frame is then drawn into the window).
bool bindFullSizeTarget(int w, int h);
// Draws back into the window from now on.
void bindWindow();
// Draws the target's picture, scaled by the GPU, into the window's rectangle `into`.
void showTarget(const int into[4]);
// Paints the window outside `picture` black; the window is surfaceW x surfaceH.
void clearOutside(int surfaceW, int surfaceH, const int picture[4]);
// Forgets the target (its names die with the GL context).
void forgetTarget();

}  // namespace kvplat_x11
