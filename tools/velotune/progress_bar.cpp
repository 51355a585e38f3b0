#include "tools/velotune/progress_bar.h"

#include <algorithm>
#include <string>

namespace tuvi::velotune {

namespace {

constexpr int k_width = 40;

}

ProgressBar::ProgressBar(std::ostream& out, std::int64_t total, bool shown)
    : m_out(out)
    , m_total(total)
    , m_shown(shown && total > 0)
{
}

ProgressBar::~ProgressBar()
{
    end_line();
}

void ProgressBar::update(std::int64_t done)
{
    if (!m_shown)
        return;
    const int percent = static_cast<int>(std::clamp<std::int64_t>(done * 100 / m_total, 0, 100));
    if (percent != m_percent)
        draw(percent);
}

void ProgressBar::finish()
{
    if (!m_shown)
        return;
    if (m_percent != 100)
        draw(100);
    end_line();
}

void ProgressBar::draw(int percent)
{
    const int filled = percent * k_width / 100;
    std::string line = "\r[" + std::string(static_cast<std::size_t>(filled), '#')
        + std::string(static_cast<std::size_t>(k_width - filled), ' ') + "] ";
    const std::string number = std::to_string(percent);
    line += std::string(3 - number.size(), ' ') + number + "%";
    m_out << line << std::flush;
    m_percent = percent;
}

void ProgressBar::end_line()
{
    if (m_percent < 0)
        return;
    m_out << '\n' << std::flush;
    m_percent = -1;
    m_shown = false;
}

}
