/*
 * Joins the four channels, unclamped and in the order r, g, b, a, into one text.
 */
#include "platform/engine/Color.h"

#include "platform/core/Numbers.h"

namespace platform::engine {

std::string Color::ToString() const {
  return "RGBA(" + num::FormatGeneral(r) + ", " + num::FormatGeneral(g) + ", " + num::FormatGeneral(b) + ", " +
         num::FormatGeneral(a) + ")";
}

}  // namespace platform::engine
