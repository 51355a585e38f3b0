#pragma once

// What the player form's tests stand on: a loop on a manual clock (Timer1's ticks move only when a
// test advances it), the form with its event server on a free port, its controller driven
// directly, the statements it sends and the events it raises kept in order, and scripted dialogs
// that record every message box.

#include "TuviPlayer/form.h"

#include "platform/loop/loop.h"
#include "platform/net/tcp_server.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/platform/com/temp_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

namespace tuvi::test {

struct RaisedEvent {
    std::string name; // "MediaEvent", "ScriptEvent" or "BookmarkEvent"
    std::string param1;
    std::string param2;
    bool operator==(const RaisedEvent&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const RaisedEvent& e)
    {
        return out << e.name << "(" << e.param1 << ", " << e.param2 << ")";
    }
};

using Statements = std::vector<std::string>;
using Events = std::vector<RaisedEvent>;

// Status texts, code page 949.
inline const std::string k_playing = "\xC0\xE7\xBB\xFD\xC1\xDF";        // 재생중
inline const std::string k_paused = "\xC0\xCF\xBD\xC3\xC1\xA4\xC1\xF6"; // 일시정지
inline const std::string k_stopped = "\xC1\xA4\xC1\xF6";                // 정지
inline const std::string k_seeking = "\xC5\xBD\xBB\xF6\xC1\xDF";        // 탐색중
inline const std::string k_ready = "\xC1\xD8\xBA\xF1\xC1\xDF";          // 준비중
inline const std::string k_caption = "Tuvi \xC5\xEB\xC7\xD5\xC0\xE7\xBB\xFD\xB1\xE2"; // Tuvi 통합재생기

class PlayerTest : public ::testing::Test {
protected:
    PlayerTest()
    {
        // Navigations of a WMPPlayer page see to the user's video setting: in a registry of the tests' own.
        TempRegistry::use();
        ui::set_dialog_service(&m_dialogs);
    }
    ~PlayerTest() override
    {
        m_form.reset();
        ui::set_dialog_service(nullptr);
    }

    // A port nothing listens on right now.
    int free_port()
    {
        net::TcpServer probe(m_loop);
        probe.open(0);
        return probe.port();
    }

    std::unique_ptr<player::TTuviPlayerLibrary> make_form(int base_port)
    {
        auto form = std::make_unique<player::TTuviPlayerLibrary>(base_port);
        player::PlayerController& controller = form->controller();
        controller.on_exec_script = [this](const std::string& statement) { m_statements.push_back(statement); };
        controller.on_media_event = [this](const std::string& p1, const std::string& p2) {
            m_events.push_back({ "MediaEvent", p1, p2 });
        };
        controller.on_script_event = [this](const std::string& p1, const std::string& p2) {
            m_events.push_back({ "ScriptEvent", p1, p2 });
        };
        controller.on_bookmark_event = [this](const std::string& p1, const std::string& p2) {
            m_events.push_back({ "BookmarkEvent", p1, p2 });
        };
        return form;
    }

    player::TTuviPlayerLibrary& form() { return *m_form; }
    player::PlayerController& controller() { return m_form->controller(); }
    const player::PlayerModel& model() { return std::as_const(controller()).model(); }

    // The page's event sender has connected; what it was sent on the way is forgotten.
    void connect_page()
    {
        controller().ServerSocketClientConnect(1);
        m_statements.clear();
    }

    // The container sizes the control: the bar lays itself out.
    void size_control(int width, int height = 398) { form().set_bounds(0, 0, width, height); }

    // One read of the page's connection.
    void deliver(const std::string& bytes) { controller().ServerSocketClientRead(1, bytes); }

    // The next tick of Timer1.
    void tick() { m_clock.advance(10); }

    // As if `count` pictures had been taken already.
    void count_snapshots(int count)
    {
        for (int i = 0; i < count; ++i)
            controller().model().next_snapshot();
    }

    // A recording of `mode` runs, as after the record dialog.
    void set_record_mode(int32_t mode) { controller().model().set_record_mode(static_cast<player::RecordMode>(mode)); }

    // Everything sent and raised so far, forgotten as it is handed over.
    Statements take_statements() { return std::exchange(m_statements, {}); }
    Events take_events() { return std::exchange(m_events, {}); }

    loop::ManualClock m_clock;
    loop::Loop m_loop { m_clock };
    ui::ScriptedDialogs m_dialogs;
    Statements m_statements;
    Events m_events;
    std::unique_ptr<player::TTuviPlayerLibrary> m_form { make_form(free_port()) };
};

// The two back ends, for tests that run once per back end.
struct BackEndCase {
    const char* name;
    const char* file_name;
    bool kinoplay;
};
inline const BackEndCase k_wmp { "WMPPlayer", "lecture.wmv", false };
inline const BackEndCase k_kinoplay { "Kinoplay", "kpl://10.0.0.5/4711:8000", true };

}
