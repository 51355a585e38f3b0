#pragma once

// The player control's own texts, in code page 949 as the form shows them.

namespace tuvi::player::text {

// The play states' status texts.
inline constexpr const char* k_ready = "\xC1\xD8\xBA\xF1\xC1\xDF";                  // 준비중
inline constexpr const char* k_playing = "\xC0\xE7\xBB\xFD\xC1\xDF";                // 재생중
inline constexpr const char* k_paused = "\xC0\xCF\xBD\xC3\xC1\xA4\xC1\xF6";         // 일시정지
inline constexpr const char* k_stopped = "\xC1\xA4\xC1\xF6";                        // 정지
inline constexpr const char* k_seeking = "\xC5\xBD\xBB\xF6\xC1\xDF";                // 탐색중
// What a running recording adds to them.
inline constexpr const char* k_recording_mp3
    = " | MP3\xC6\xC4\xC0\xCF\xB7\xCE \xC0\xBD\xBC\xBA \xB3\xEC\xC0\xBD\xC1\xDF"; // " | MP3파일로 음성 녹음중"
inline constexpr const char* k_recording_vod = " | VOD \xB3\xEC\xC8\xAD\xC1\xDF"; // " | VOD 녹화중"

// The caption of the control's message boxes.
inline constexpr const char* k_caption = "Tuvi \xC5\xEB\xC7\xD5\xC0\xE7\xBB\xFD\xB1\xE2"; // Tuvi 통합재생기
// 음성 혹은 VOD다운로드 중에는 탐색기능을 사용하실 수 없습니다.
inline constexpr const char* k_no_scan_while_recording
    = "\xC0\xBD\xBC\xBA \xC8\xA4\xC0\xBA VOD\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC1\xDF\xBF\xA1\xB4\xC2 "
      "\xC5\xBD\xBB\xF6\xB1\xE2\xB4\xC9\xC0\xBB \xBB\xE7\xBF\xEB\xC7\xCF\xBD\xC7 \xBC\xF6 "
      "\xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
// 음성 혹은 VOD다운로드 중에는 위치이동을 하실 수 없습니다.
inline constexpr const char* k_no_seek_while_recording
    = "\xC0\xBD\xBC\xBA \xC8\xA4\xC0\xBA VOD\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC1\xDF\xBF\xA1\xB4\xC2 "
      "\xC0\xA7\xC4\xA1\xC0\xCC\xB5\xBF\xC0\xBB \xC7\xCF\xBD\xC7 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

// Hints of the mute button and of the five speed buttons.
inline constexpr const char* k_mute_hint = "\xBC\xD2\xB8\xAE\xC1\xA6\xB0\xC5"; // 소리제거
inline constexpr const char* k_speed_hints[5] = {
    "\xC1\xA4\xBB\xF3\xBC\xD3\xB5\xB5\xB7\xCE \xC0\xE7\xBB\xFD",  // 정상속도로 재생
    "1.2\xB9\xE8\xBC\xD3\xC0\xB8\xB7\xCE \xC0\xE7\xBB\xFD",       // 1.2배속으로 재생
    "1.4\xB9\xE8\xBC\xD3\xC0\xB8\xB7\xCE \xC0\xE7\xBB\xFD",       // 1.4배속으로 재생
    "1.6\xB9\xE8\xBC\xD3\xC0\xB8\xB7\xCE \xC0\xE7\xBB\xFD",       // 1.6배속으로 재생
    "1.8\xB9\xE8\xBC\xD3\xC0\xB8\xB7\xCE \xC0\xE7\xBB\xFD",       // 1.8배속으로 재생
};

// The face of the bar's labels.
inline constexpr const char* k_label_font = "\xB5\xB8\xBF\xF2"; // 돋움

}
