#pragma once

// The browser's own stylesheet: how elements show before a page's CSS says anything (blocks,
// tables, headings, lists, hidden heads and scripts, object elements as inline boxes of their
// own size). Written from the rendering rules browsers share for HTML.

namespace tuvi::browser {

extern const char* const k_user_agent_style;

}
