#pragma once

// Full screen for a control's form: a control that shows a picture (the native media player)
// asks to have its form shown alone over the whole screen, and to go back into its place. The
// service is process-wide, like the dialog service: the host's window installs one; without one
// (a headless run) there is no screen to fill and asking changes nothing. While a form is full
// screen, the host sizes it to the screen and gives it the mouse and the keys first. UI thread
// only.

namespace tuvi::ui {

class Form;

class FullScreenService {
public:
    virtual ~FullScreenService() = default;
    // Shows `form` alone over the whole screen, in place of whatever was full screen before.
    virtual void enter(Form& form) = 0;
    // Puts `form` back into its place; nothing when it is not the one full screen.
    virtual void leave(Form& form) = 0;
};

// The installed service, or null.
FullScreenService* full_screen_service();
// Installs `service` (not owned); null removes it. Returns the one installed before.
FullScreenService* set_full_screen_service(FullScreenService* service);

}
