#include "platform/ui/text_measure.h"

#include "platform/ui/graphics_ptr.h"

namespace tuvi::ui {

TextSize measure_text(const Font& font, std::string_view ansi_text)
{
    MeasureContext measure;
    return TextLine(measure.get(), font, ansi_text).size();
}

}
