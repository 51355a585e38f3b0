// record_segment MEDIA mp3|mp4 START_MS STOP_MS FOLDER STEM: records one segment as the native
// player's recorder does, in a process of its own that a test can kill halfway.

#include "TuviMediaPlayer/segment_recorder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    using namespace tuvi::mediaplayer;
    if (argc != 7) {
        std::fprintf(stderr, "usage: record_segment MEDIA mp3|mp4 START_MS STOP_MS FOLDER STEM\n");
        return 2;
    }
    std::atomic<bool> cancelled { false };
    SegmentJob job { argv[1], std::string(argv[2]) == "mp3" ? RecordKind::Sound : RecordKind::Video,
        { std::stoll(argv[3]), std::stoll(argv[4]) }, argv[5], argv[6] };
    SegmentOutcome outcome = record_segment(job, cancelled);
    std::printf("%s\n", outcome.error.empty() ? outcome.file.c_str() : outcome.error.c_str());
    return outcome.error.empty() ? 0 : 1;
}
