// The bar's own pictures 320 to 328, kept as XPM text in pictures/.
#include "statbar/statbar.h"

#include "statbar/record.h"
#include "statbar/xpm.h"

#include <iterator>

namespace {
#include "statbar/pictures/pic320.xpm"
#include "statbar/pictures/pic321.xpm"
#include "statbar/pictures/pic322.xpm"
#include "statbar/pictures/pic323.xpm"
#include "statbar/pictures/pic324.xpm"
#include "statbar/pictures/pic325.xpm"
#include "statbar/pictures/pic326.xpm"
#include "statbar/pictures/pic327.xpm"
#include "statbar/pictures/pic328.xpm"

// Ties a picture number to its XPM lines. The count is kept because a pointer no longer knows the
// array's length.
struct PictureText {
    int id;
    const char* const* lines;
    int count;
};

// PICTURE(320) becomes { 320, pic320_xpm, its line count }, so number and array cannot be
// mismatched.
#define PICTURE(n)                                                                                 \
    { n, pic##n##_xpm, int(std::size(pic##n##_xpm)) }
constexpr PictureText kPictures[] = {PICTURE(320), PICTURE(321), PICTURE(322),
                                     PICTURE(323), PICTURE(324), PICTURE(325),
                                     PICTURE(326), PICTURE(327), PICTURE(328)};
#undef PICTURE

} // namespace

// Parses the text anew on each call, so every caller owns a separate picture and gives it back
// through DeleteStatusPicture. Null means an unknown id or text that did not parse.
StatusPicture* LoadStatusPicture(int id) {
    for (const PictureText& p : kPictures) {
        if (p.id != id) continue;
        auto* pic = new StatusPicture;
        // Transparent pixels take the bar's face colour.
        if (ParseXpm(p.lines, p.count, kStatusFace, pic)) return pic;
        delete pic;
        return nullptr;
    }
    return nullptr;
}

// Null is accepted, as delete ignores it. No bar record may still point to the picture, since
// painting reads it.
void DeleteStatusPicture(StatusPicture* picture) {
    delete picture;
}
