// Test support: a window's pixels through XGetImage.
#include "window/support/screen_grab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdint>
#include <vector>

namespace wtest {

namespace {
// One colour channel of an X pixel, by its mask, as 8 bits.
uint8_t channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no lowest set bit: the shift would be the full width of the type and the
  // division below would be by zero.
  if (!mask) return 0;
  // Moves the channel down to bit 0 and stretches its own range to 0..255. With mask 0xff00, pixel
  // 0x123456 gives 0x34; with the 5-bit mask 0xf800, the full value 31 becomes 31 * 255 / 31 =
  // 255.
  const int shift = std::countr_zero(mask);
  const unsigned long max = mask >> shift;
  return uint8_t(((pixel & mask) >> shift) * 255 / max);
}
}  // namespace

Pixels grabWindow(const std::string& display, const std::string& windowId) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return {0, 0, {}};
  const Window w = Window(std::stoul(windowId));
  XWindowAttributes attrs;
  std::vector<uint8_t> rgba;
  int width = 0, height = 0;
  // XGetImage on a window that is not viewable raises an X error, which Xlib's default handler
  // answers by ending the process, so the map state is checked first.
  if (XGetWindowAttributes(d, w, &attrs) && attrs.map_state == IsViewable) {
    if (XImage* image = XGetImage(d, w, 0, 0, unsigned(attrs.width), unsigned(attrs.height),
                                  AllPlanes, ZPixmap)) {
      width = attrs.width;
      height = attrs.height;
      rgba.resize(size_t(width) * size_t(height) * 4);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const unsigned long p = XGetPixel(image, x, y);
          uint8_t* out = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
          out[0] = channel(p, image->red_mask);
          out[1] = channel(p, image->green_mask);
          out[2] = channel(p, image->blue_mask);
          out[3] = 255;
        }
      XDestroyImage(image);
    }
  }
  XCloseDisplay(d);
  // Still 0 x 0 with no pixels unless the image was read.
  return {width, height, std::move(rgba)};
}

}  // namespace wtest
