#pragma once

// A one-line progress bar on a terminal ("[#######             ]  35%"), redrawn in place only when
// the whole percentage changes. velotune's file loop feeds it; shown only when the caller says so
// (standard error is a terminal and the file is long), otherwise it writes nothing. The line is
// ended when the bar is finished or destroyed, so that a following message starts on its own line.

#include <cstdint>
#include <ostream>

namespace tuvi::velotune {

class ProgressBar {
public:
    ProgressBar(std::ostream& out, std::int64_t total, bool shown);
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void update(std::int64_t done);
    // Draws 100% and ends the line.
    void finish();

private:
    void draw(int percent);
    void end_line();

    std::ostream& m_out;
    // Units of work in all; `done` counts the same units.
    std::int64_t m_total { 0 };
    bool m_shown { false };
    // Last percentage drawn; -1 before the first.
    int m_percent { -1 };
};

}
