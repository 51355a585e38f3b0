/*
 * Keeps the one open segment and turns each start and end into a status line. On end it hands the
 * segment to a SegmentRecorder, kept by serial number until its outcome comes back on the loop.
 * Texts are built from per-kind pieces, so sound and video each keep their own wording.
 */
#include "TuviMediaPlayer/segment_recording.h"

#include "TuviMediaPlayer/segment_recorder.h"
#include "platform/base/error.h"
#include "platform/base/text.h"

namespace tuvi::mediaplayer {

namespace {

// The status texts, as the player control shows them in its status line. Korean particles follow
// the noun, so each kind has its own.
struct KindTexts {
    const char* started;   // + " (MM:SS부터)"
    const char* subject;   // the recording, as the subject of "ended"
    const char* saved;     // + the file's path
    const char* not_saved; // + the reason
};
constexpr KindTexts k_sound_texts { "MP3 녹음을 시작했습니다", "녹음이", "MP3 파일을 저장했습니다: ",
    "MP3 파일을 저장하지 못했습니다: " };
constexpr KindTexts k_video_texts { "VOD 녹화를 시작했습니다", "녹화가", "VOD 파일을 저장했습니다: ",
    "VOD 파일을 저장하지 못했습니다: " };

constexpr const char* k_already_text = "이미 녹음(녹화) 중입니다. 지금 것을 마친 뒤 다시 시작하세요";
constexpr const char* k_no_lecture_text = "열린 강의가 없어 녹음(녹화)할 수 없습니다";
constexpr const char* k_refused_text = "녹음(녹화)할 수 없습니다: ";
constexpr const char* k_empty_text = "녹음(녹화)한 구간이 비어 있어 파일을 만들지 않았습니다";
constexpr const char* k_no_room_text = "디스크에 자리가 없습니다. 자리를 비운 뒤 다시 녹음(녹화)하세요. ";

const KindTexts& texts(RecordKind kind)
{
    return kind == RecordKind::Sound ? k_sound_texts : k_video_texts;
}

// What ended the segment, said before "녹음이 MM:SS에서 끝났습니다".
const char* cause_text(SegmentEnd reason)
{
    switch (reason) {
    case SegmentEnd::Seek:
        return "위치를 옮겨 ";
    case SegmentEnd::SpeedChange:
        return "속도를 바꿔 ";
    case SegmentEnd::LectureEnd:
        return "강의가 끝나 ";
    case SegmentEnd::MediaClosed:
        return "강의를 닫아 ";
    // An asked-for end gives no cause, so the line begins with the subject.
    case SegmentEnd::Asked:
        break;
    }
    return "";
}

}

SegmentRecording::SegmentRecording() = default;

SegmentRecording::~SegmentRecording() = default;

void SegmentRecording::start(RecordKind kind, const std::string& key, const std::string& media, int64_t start_ms)
{
    // Refusals are checked in this order, and each returns with its status. m_open is set only
    // once all of them pass.
    if (m_open)
        return status(k_already_text);
    if (media.empty())
        return status(k_no_lecture_text);
    try {
        check_recording_key(key);
    } catch (const base::Error& error) {
        return status(k_refused_text + error.utf8());
    }
    m_open = OpenSegment { kind, key, media, start_ms };
    status(std::string(texts(kind).started) + " (" + media_time_text(start_ms) + "부터)");
}

void SegmentRecording::end(int64_t stop_ms, SegmentEnd reason)
{
    if (!m_open)
        return;
    // The segment is closed before anything can fail, so a new start works even when this one
    // gives no file.
    OpenSegment segment = std::move(*m_open);
    m_open.reset();
    const KindTexts& said = texts(segment.kind);
    status(std::string(cause_text(reason)) + said.subject + " " + media_time_text(stop_ms) + "에서 끝났습니다 ("
        + media_time_text(segment.start_ms) + "부터)");
    // E.g. a start of 65000 and a stop of 65000, as when it ends where it began: no job and no
    // file.
    if (stop_ms <= segment.start_ms)
        return status(k_empty_text);
    SegmentJob job;
    job.media = segment.media;
    job.kind = segment.kind;
    job.segment = { segment.start_ms, stop_ms };
    try {
        job.folder = recording_folder(m_folder);
        job.stem = segment_file_stem(segment.key, segment.start_ms, stop_ms);
    } catch (const base::Error& error) {
        return status(said.not_saved + error.utf8());
    }
    // Ids count from 1 and never repeat, so a late outcome cannot erase a newer recorder.
    const uint64_t id = ++m_last_id;
    const RecordKind kind = segment.kind;
    m_recorders[id] = std::make_unique<SegmentRecorder>(std::move(job),
        [this, id, kind](const SegmentOutcome& outcome) { finished(id, kind, outcome); });
}

void SegmentRecording::finished(uint64_t id, RecordKind kind, const SegmentOutcome& outcome)
{
    // Erasing destroys the recorder that reported. The posted report still holds the callback
    // through its locked pointer, and its own copy of the outcome, so both stay alive until this
    // returns.
    m_recorders.erase(id);
    const KindTexts& said = texts(kind);
    if (!outcome.file.empty())
        return status(said.saved + outcome.file.string());
    // On a full disk, the advice comes before the error text.
    status(said.not_saved + (outcome.no_room ? k_no_room_text + outcome.error : outcome.error));
}

void SegmentRecording::status(const std::string& text)
{
    if (on_status)
        on_status(text);
}

}
