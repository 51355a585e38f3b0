/*
 * Runs one segment job end to end: makes the folder, opens the output and the media, has the
 * kind's writer fill the output and publishes it. Every failure except a cancel becomes an
 * outcome's text. SegmentRecorder runs this on its own thread and posts the outcome to the loop it
 * was made on.
 */
#include "TuviMediaPlayer/segment_recorder.h"

#include "TuviMediaPlayer/interrupt_deadline.h"
#include "TuviMediaPlayer/media_input.h"
#include "TuviMediaPlayer/segment_output.h"
#include "platform/base/error.h"
#include "platform/base/file_bytes.h"
#include "platform/loop/loop.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <cerrno>
#include <system_error>

namespace tuvi::mediaplayer {

namespace {

// A full disk, a used-up quota, or a file grown past what the file system takes.
bool means_no_room(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

}

SegmentOutcome record_segment(const SegmentJob& job, const std::atomic<bool>& cancelled)
{
    SegmentOutcome outcome;
    std::error_code made;
    std::filesystem::create_directories(job.folder, made);
    if (made) {
        outcome.error = "cannot make the folder " + base::path_for_message(job.folder) + ": " + made.message();
        return outcome;
    }
    // Declared outside the try so the handlers can read its write error. On any throw, its
    // destructor leaves nothing named in the folder.
    std::unique_ptr<SegmentOutput> output;
    try {
        output = std::make_unique<SegmentOutput>(job.folder);
        InterruptDeadline interrupt;
        FormatContext input = open_media_input(locate_media(job.media), interrupt, InputLimits {});
        if (job.kind == RecordKind::Sound)
            write_sound_segment(*input, interrupt, job.media, job.segment, *output->io(), cancelled);
        else
            copy_video_segment(*input, interrupt, job.media, job.segment, *output->io(), cancelled);
        outcome.file = output->publish(job.stem, record_extension(job.kind));
    } catch (const base::Error& error) {
        outcome.error = error.utf8();
        outcome.no_room = output && means_no_room(output->write_error());
    } catch (const std::bad_alloc&) {
        outcome.error = "out of memory recording " + base::path_for_message(job.media);
    }
    return outcome;
}

SegmentRecorder::SegmentRecorder(SegmentJob job, std::function<void(const SegmentOutcome&)> on_done)
    : m_job(std::move(job))
    , m_on_done(std::make_shared<std::function<void(const SegmentOutcome&)>>(std::move(on_done)))
{
    loop::Loop& loop = loop::Loop::current();
    std::weak_ptr<std::function<void(const SegmentOutcome&)>> report = m_on_done;
    // `this` stays valid in the thread because the destructor joins it before the members go.
    m_worker = std::thread([this, &loop, report] {
        SegmentOutcome outcome;
        try {
            outcome = record_segment(m_job, m_cancelled);
        } catch (const SegmentCancelled&) {
            return;
        }
        loop.post([report, outcome] {
            if (auto on_done = report.lock(); on_done && *on_done)
                (*on_done)(outcome);
        });
    });
}

SegmentRecorder::~SegmentRecorder()
{
    // The callback is dropped first, so a report already posted finds it expired and does nothing.
    // Setting the flag then stops the worker at its next packet, and join waits for that.
    m_on_done.reset();
    m_cancelled = true;
    m_worker.join();
}

}
