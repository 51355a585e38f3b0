// player_demo PAGE: the player control's form on the reference player page, in real time, for
// scripts/demo-player. It loads the page with the event port appended, waits for the page's NETOP
// to connect, then plays, changes speed, seeks, goes full screen and pauses, printing what the
// control tells the page, what the page logs, the events the control raises and its status bar.
// The event-sender control must be registered ($TUVI_REGISTRY, `tuvi register`).

#include "TuviPlayer/TuviPlayer.h"

#include "platform/base/error.h"
#include "platform/base/text.h"
#include "platform/loop/loop.h"

#include <cstdio>
#include <functional>
#include <string>

using namespace tuvi;

namespace {

// Lets the loop run for `ms` milliseconds of real time, or until `done`.
bool run_for(loop::Loop& loop, int ms, const std::function<bool()>& done = [] { return false; })
{
    bool over = false;
    loop::TimerCore limit(loop);
    limit.on_tick = [&] { over = true; };
    limit.set_interval_ms(ms);
    limit.set_enabled(true);
    loop.run_until([&] { return over || done(); });
    return done();
}

void show_bar(const player::TTuviPlayerLibrary& form)
{
    std::printf("  bar:     [%s] %s%s\n", base::ansi_to_utf8(form.StatusCaption.caption()).c_str(),
        form.Position_Label.caption().c_str(), form.DurationLabel.caption().c_str());
}

void step(const char* what) { std::printf("\n%s\n", what); }

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: player_demo PAGE\n");
        return 2;
    }
    try {
        loop::Loop loop;
        player::TTuviPlayerLibrary form;
        form.on_exec_script = [](const std::string& statement) {
            std::string shown = base::ansi_to_utf8(statement);
            for (size_t at; (at = shown.find("\r\n")) != std::string::npos;)
                shown.replace(at, 2, " \\r\\n ");
            std::printf("  control: %s\n", shown.c_str());
        };
        form.WPlayer.on_console_message = [](const std::string& line) { std::printf("  page:    %s\n", line.c_str()); };
        form.on_media_event = [](const std::string& code, const std::string& text) {
            std::printf("  event:   MediaEvent(\"%s\", \"%s\")\n", code.c_str(), base::ansi_to_utf8(text).c_str());
        };
        std::printf("event server on 127.0.0.1 port %d\n", form.EventPort());

        step("FileName = \"lecture.wmv\", InitPlayerURL = the player page");
        form.WriteFileName("lecture.wmv");
        form.set_bounds(0, 0, 640, 480);
        form.WriteInitPlayerURL(base::utf8_to_ansi(argv[1]));
        if (!run_for(loop, 5000, [&] { return form.PageConnected(); })) {
            std::fprintf(stderr, "player_demo: the page's event sender did not connect; is it registered?\n");
            return 1;
        }
        run_for(loop, 300);
        show_bar(form);

        step("Play(), then two seconds of playing");
        form.Play();
        run_for(loop, 2000);
        show_bar(form);

        step("ChangeSpeed(0, 2): the 1.4 times button; SetPosition(300000)");
        form.ChangeSpeed(0, 2.0f);
        form.SetPosition(300000);
        run_for(loop, 1200);
        show_bar(form);

        step("ToggleFullScreen(), Pause()");
        form.ToggleFullScreen();
        form.Pause();
        run_for(loop, 300);
        show_bar(form);
        return 0;
    } catch (const base::Error& error) {
        std::fprintf(stderr, "player_demo: %s\n", base::ansi_to_utf8(error.message()).c_str());
        return 1;
    }
}
