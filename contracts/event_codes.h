#pragma once

// The loopback wire between the event-sender control (the writer, on the player page) and the
// player control's event server (the reader): where the server listens and what a message is. Both
// controls and the player page follow it; neither control links the other, so it lives here once,
// next to the cutting (message_splitter.h), reading and writing (event_message.h) of messages.
//
// A message is a three-digit code, its value text and one carriage return, in code page 949
// ("1242\r": play state 2). Line feeds are not separators.

#include <cstddef>
#include <cstdint>

namespace tuvi::contracts::wire {

// The port the player control tries first, and the page's sender connects to until told another.
inline constexpr int k_base_port = 150;
// The highest TCP port: the player's search for a free port ends here.
inline constexpr int k_last_port = 65535;
inline constexpr char k_end_of_message = '\r';
inline constexpr size_t k_code_size = 3;

// The play states a page's player reports with PlayStateMessage.
enum class PlayState : int32_t {
    NotStarted = 0,
    Ready = 1,
    Playing = 2,
    Paused = 3,
    PausedToo = 4, // the page player's second paused state
    Stopped = 5,
    Seeking = 6,
    SeekingToo = 7, // its second seeking state
};

// The codes the page sends.
enum MessageCode : int32_t {
    PositionMessage = 122,   // the current position, milliseconds
    DurationMessage = 123,   // the media length, milliseconds, maybe with a fraction
    PlayStateMessage = 124,  // a play state
    StatusMessage = 125,     // a text for the status caption
    FullScreenMessage = 206, // the full-screen state
    BookmarkMessage = 403,   // the page's player has placed a frame in the shared frame block
};

}
