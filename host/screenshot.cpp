#include "host/screenshot.h"

#include "platform/ui/png_file.h"
#include "platform/ui/rendering.h"

namespace tuvi::host {

void write_screenshot(browser::WebBrowser& browser, PageSize size, const std::filesystem::path& file)
{
    browser.set_bounds(0, 0, size.width, size.height);
    ui::write_png(ui::draw_to_bitmap(browser), file);
}

}
