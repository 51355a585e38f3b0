#include "TuviPlayer/bar_pictures.h"

namespace tuvi::player {

namespace {

constexpr image::Rgb k_frame { 0x3A, 0x3F, 0x48 };
constexpr image::Rgb k_track { 0x8C, 0x92, 0x9C };
constexpr image::Rgb k_played { 0x2F, 0x8F, 0xE0 };
constexpr image::Rgb k_knob { 0xF2, 0xF2, 0xF2 };
constexpr image::Rgb k_edge { 0x20, 0x20, 0x20 };
constexpr image::Rgb k_face { 0xD4, 0xD4, 0xD4 };
constexpr image::Rgb k_selected_face { 0xF5, 0x9A, 0x23 };
constexpr image::Rgb k_mute_cross { 0xD0, 0x20, 0x20 };
constexpr int k_speaker_side = 13;

image::Bitmap filled(int width, int height, image::Rgb colour)
{
    image::Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.set_pixel(x, y, colour);
    return picture;
}

void outline(image::Bitmap& picture, image::Rgb colour)
{
    int right = picture.width() - 1, bottom = picture.height() - 1;
    for (int x = 0; x <= right; ++x) {
        picture.set_pixel(x, 0, colour);
        picture.set_pixel(x, bottom, colour);
    }
    for (int y = 0; y <= bottom; ++y) {
        picture.set_pixel(0, y, colour);
        picture.set_pixel(right, y, colour);
    }
}

}

image::Bitmap frame_picture(int width, int height) { return filled(width, height, k_frame); }

image::Bitmap track_picture(int width, int height) { return filled(width, height, k_track); }

image::Bitmap played_picture(int width, int height) { return filled(width, height, k_played); }

image::Bitmap knob_picture(int width, int height)
{
    image::Bitmap picture = filled(width, height, k_knob);
    outline(picture, k_edge);
    return picture;
}

image::Bitmap speed_face(int index, bool selected, int width, int height)
{
    image::Bitmap picture = filled(width, height, selected ? k_selected_face : k_face);
    outline(picture, k_edge);
    int ticks = index + 1;
    int first = (width - (ticks * 2 - 1)) / 2;
    for (int tick = 0; tick < ticks; ++tick)
        for (int y = height / 4; y < height - height / 4; ++y)
            picture.set_pixel(first + tick * 2, y, k_edge);
    return picture;
}

image::Bitmap speaker_face(bool muted)
{
    image::Bitmap picture = filled(k_speaker_side, k_speaker_side, k_face);
    // The box of the speaker and its cone, widening to the right.
    for (int x = 2; x < 9; ++x) {
        int reach = x < 5 ? 2 : x - 2;
        for (int y = 6 - reach; y <= 6 + reach; ++y)
            picture.set_pixel(x, y, k_edge);
    }
    if (muted) {
        for (int i = 0; i < k_speaker_side; ++i) {
            picture.set_pixel(i, i, k_mute_cross);
            picture.set_pixel(k_speaker_side - 1 - i, i, k_mute_cross);
        }
    }
    return picture;
}

}
