#include "platform/ui/colors.h"

namespace tuvi::ui {

namespace {

struct SystemColor {
    int32_t id;
    int32_t plain;
};

// The classic scheme: the forms were designed against it.
constexpr SystemColor k_scheme[] = {
    { clWindow, 0xFFFFFF },
    { clWindowText, 0x000000 },
    { clBtnFace, 0xC8D0D4 },
    { clBtnText, 0x000000 },
    { clBtnShadow, 0x808080 },
    { clBtnHighlight, 0xFFFFFF },
    { cl3DDkShadow, 0x404040 },
    { cl3DLight, 0xC8D0D4 },
};

}

int32_t plain_color(int32_t color)
{
    if (color == clNone)
        return clBlack;
    if (!is_system_color(color))
        return color & 0xFFFFFF;
    for (const SystemColor& entry : k_scheme) {
        if (entry.id == color)
            return entry.plain;
    }
    return plain_color(clBtnFace);
}

}
