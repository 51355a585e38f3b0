#pragma once

// TTuviPlayerLibraryImpl: the player control as a container and its page see it. It owns the form
// TTuviPlayerLibrary and forwards every member of ITuviPlayerLibrary to it; raises MediaEvent,
// ScriptEvent and BookmarkEvent (from the form's Timer1) and the standard form events to at most
// five sinks; runs the writes of persisted properties through the property-write protocol (the
// writes of PlayState, PlaySpeed, RecordMode and EnableFullScreen are accepted and ignored);
// restores its fourteen persisted properties from a property bag in property-map order, so that
// FileName chooses the back end before InitPlayerURL loads the page; and declares itself safe for
// scripting and for initialisation. Every own member returns a failure as DISP_E_EXCEPTION with
// the failure's message, under the ProgID and ITuviPlayerLibrary.
//
// Made by the library's class factory (or directly in tests) on the UI thread, which must have a
// current loop; every call and event stays on that thread.

#include "TuviPlayer/TuviPlayer.h"
#include "TuviPlayer/player_interface.h"

#include "common/control_object.h"
#include "platform/com/registration.h"

namespace tuvi::player {

class TTuviPlayerLibraryImpl final
    : public common::ControlObject<TTuviPlayerLibraryImpl, ITuviPlayerLibrary, TTuviPlayerLibrary> {
public:
    // Event sinks connected at once at most.
    static constexpr size_t k_event_sink_limit = 5;

    static const com::MemberTable<TTuviPlayerLibraryImpl>& members();
    static const com::InterfaceInfo& event_interface();
    static com::ClassRegistration registration();

    // The event server searches from `event_base_port` up (tests give a free port).
    explicit TTuviPlayerLibraryImpl(int event_base_port = common::wire::k_base_port);

    HRESULT Play() override;
    HRESULT Pause() override;
    HRESULT Stop() override;
    HRESULT ToggleFullScreen() override;
    HRESULT ChangeSpeed(int32_t N1, float N2) override;
    HRESULT SetPosition(int32_t Position) override;
    HRESULT BookMark() override;
    HRESULT Record(const std::u16string& Param) override;
    HRESULT RecordStop() override;
    HRESULT ToggleCaption() override;
    HRESULT get_Mute(int32_t* value) override;
    HRESULT put_Mute(int32_t value) override;
    HRESULT get_SAMIFileName(std::u16string* value) override;
    HRESULT put_SAMIFileName(const std::u16string& value) override;
    HRESULT get_FileName(std::u16string* value) override;
    HRESULT put_FileName(const std::u16string& value) override;
    HRESULT get_Volume(int32_t* value) override;
    HRESULT put_Volume(int32_t value) override;
    HRESULT get_CurrentPosition(int32_t* value) override;
    HRESULT put_CurrentPosition(int32_t value) override;
    HRESULT get_Duration(int32_t* value) override;
    HRESULT put_Duration(int32_t value) override;
    HRESULT get_InitPlayerURL(std::u16string* value) override;
    HRESULT put_InitPlayerURL(const std::u16string& value) override;
    HRESULT get_ContentsKey(std::u16string* value) override;
    HRESULT put_ContentsKey(const std::u16string& value) override;
    HRESULT get_TBMDir(std::u16string* value) override;
    HRESULT put_TBMDir(const std::u16string& value) override;
    HRESULT get_UseTime(int32_t* value) override;
    HRESULT put_UseTime(int32_t value) override;
    HRESULT get_PlayState(int32_t* value) override;
    HRESULT put_PlayState(int32_t value) override;
    HRESULT get_PlaySpeed(int32_t* value) override;
    HRESULT put_PlaySpeed(int32_t value) override;
    HRESULT get_RecordMode(int32_t* value) override;
    HRESULT put_RecordMode(int32_t value) override;
    HRESULT get_EnableFullScreen(int32_t* value) override;
    HRESULT put_EnableFullScreen(int32_t value) override;

protected:
    const com::PropertyMap& property_map() const override;
    const com::ClassInfo& class_info() const override;

private:
    PlayerController& controller() { return form().controller(); }
    void raise_posted(DISPID id, const std::string& param1, const std::string& param2);
    HRESULT read_text(std::u16string* value, const std::string& text);
};

}
