#pragma once

// TTuviPlayerLibraryImpl: the player control as a container and its page see it. It owns the form
// TTuviPlayerLibrary and only converts types: every member of ITuviPlayerLibrary, and every entry
// of its member table, is bound straight to a member of the form's PlayerController (or a read of
// its model), with texts converted between UTF-16 and code page 949 and numbers passed as they
// are. It raises MediaEvent, ScriptEvent and BookmarkEvent (from the controller's event timer) and
// the standard form events to at most five sinks; runs the writes of persisted properties through
// the property-write protocol (the writes of PlayState, PlaySpeed, RecordMode and EnableFullScreen
// are accepted and ignored); restores its fourteen persisted properties from a property bag in
// property-map order, so that FileName chooses the back end before InitPlayerURL loads the page;
// and declares itself safe for scripting and for initialisation. Every own member returns a
// failure as DISP_E_EXCEPTION with the failure's message, under the ProgID and ITuviPlayerLibrary.
//
// A member is added in three places here: its override, its table entry and, when persisted, its
// property-map entry; its DISPID and its place in the dual interface are in identities.h.
//
// Made by the library's class factory (or directly in tests) on the UI thread, which must have a
// current loop; every call and event stays on that thread.

#include "TuviPlayer/form.h"
#include "TuviPlayer/identities.h"

#include "common/control_object.h"
#include "platform/base/text.h"
#include "platform/com/property_bag.h"
#include "platform/com/registration.h"

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace tuvi::player {

namespace automation {

// How a value of the controller travels through automation: texts as UTF-16, numbers as they are.
template <class Inside>
struct Outside {
    using type = Inside;
};
template <>
struct Outside<std::string> {
    using type = const std::u16string&;
};
template <>
struct Outside<const std::string&> {
    using type = const std::u16string&;
};

// The class a read member belongs to.
template <class Member>
struct Owner;
template <class Read, class C>
struct Owner<Read (C::*)() const> {
    using type = C;
};

inline std::string inside(const std::u16string& text) { return base::utf16_to_ansi(text); }
template <class T>
    requires std::is_arithmetic_v<T>
T inside(T value)
{
    return value;
}

inline std::u16string outside(const std::string& text) { return base::ansi_to_utf16(text); }
template <class T>
    requires std::is_arithmetic_v<T> || std::is_enum_v<T>
int32_t outside(T value)
{
    return static_cast<int32_t>(value);
}

template <class Inside>
using outside_t = typename Outside<Inside>::type;
// What a read of type Read is handed out as.
template <class Read>
using read_t = std::remove_cvref_t<decltype(outside(std::declval<Read>()))>;
template <auto member>
using owner_t = typename Owner<decltype(member)>::type;

}

class TTuviPlayerLibraryImpl final
    : public common::ControlObject<TTuviPlayerLibraryImpl, ITuviPlayerLibrary, TTuviPlayerLibrary> {
public:
    // Event sinks connected at once at most.
    static constexpr size_t k_event_sink_limit = 5;

    static const com::MemberTable<TTuviPlayerLibraryImpl>& members();
    static const com::InterfaceInfo& event_interface();
    static com::ClassRegistration registration();

    // The event server searches from `event_base_port` up (tests give a free port).
    explicit TTuviPlayerLibraryImpl(int event_base_port = contracts::wire::k_base_port);

    HRESULT Play() override { return call<&PlayerController::Play>(); }
    HRESULT Pause() override { return call<&PlayerController::Pause>(); }
    HRESULT Stop() override { return call<&PlayerController::Stop>(); }
    HRESULT ToggleFullScreen() override { return call<&PlayerController::ToggleFullScreen>(); }
    HRESULT ChangeSpeed(int32_t N1, float N2) override { return call<&PlayerController::ChangeSpeed>(N1, N2); }
    HRESULT SetPosition(int32_t Position) override { return call<&PlayerController::SetPosition>(Position); }
    HRESULT BookMark() override { return call<&PlayerController::BookMark>(); }
    HRESULT Record(const std::u16string& Param) override { return call<&PlayerController::Record>(Param); }
    HRESULT RecordStop() override { return call<&PlayerController::RecordStop>(); }
    HRESULT ToggleCaption() override { return call<&PlayerController::ToggleCaption>(); }
    HRESULT get_Mute(int32_t* value) override { return get<&PlayerModel::mute>(value); }
    HRESULT put_Mute(int32_t value) override { return put<dispid::Mute, &PlayerController::WriteMute>(value); }
    HRESULT get_SAMIFileName(std::u16string* value) override { return get<&PlayerModel::sami_file_name>(value); }
    HRESULT put_SAMIFileName(const std::u16string& value) override
    {
        return put<dispid::SAMIFileName, &PlayerController::WriteSAMIFileName>(value);
    }
    HRESULT get_FileName(std::u16string* value) override { return get<&PlayerModel::file_name>(value); }
    HRESULT put_FileName(const std::u16string& value) override
    {
        return put<dispid::FileName, &PlayerController::WriteFileName>(value);
    }
    HRESULT get_Volume(int32_t* value) override { return get<&PlayerController::VolumePercent>(value); }
    HRESULT put_Volume(int32_t value) override { return put<dispid::Volume, &PlayerController::WriteVolume>(value); }
    HRESULT get_CurrentPosition(int32_t* value) override { return get<&PlayerModel::current_position>(value); }
    HRESULT put_CurrentPosition(int32_t value) override
    {
        return put<dispid::CurrentPosition, &PlayerController::WriteCurrentPosition>(value);
    }
    HRESULT get_Duration(int32_t* value) override { return get<&PlayerModel::duration>(value); }
    HRESULT put_Duration(int32_t value) override
    {
        return put<dispid::Duration, &PlayerController::WriteDuration>(value);
    }
    HRESULT get_InitPlayerURL(std::u16string* value) override { return get<&PlayerModel::init_player_url>(value); }
    HRESULT put_InitPlayerURL(const std::u16string& value) override
    {
        return put<dispid::InitPlayerURL, &PlayerController::WriteInitPlayerURL>(value);
    }
    HRESULT get_ContentsKey(std::u16string* value) override { return get<&PlayerModel::contents_key>(value); }
    HRESULT put_ContentsKey(const std::u16string& value) override
    {
        return put<dispid::ContentsKey, &PlayerController::WriteContentsKey>(value);
    }
    HRESULT get_TBMDir(std::u16string* value) override { return get<&PlayerModel::tbm_dir>(value); }
    HRESULT put_TBMDir(const std::u16string& value) override
    {
        return put<dispid::TBMDir, &PlayerController::WriteTBMDir>(value);
    }
    HRESULT get_UseTime(int32_t* value) override { return get<&PlayerModel::use_time>(value); }
    HRESULT put_UseTime(int32_t value) override { return put<dispid::UseTime, &PlayerController::WriteUseTime>(value); }
    HRESULT get_PlayState(int32_t* value) override { return get<&PlayerModel::play_state>(value); }
    HRESULT put_PlayState(int32_t value) override { return ignore(value); }
    HRESULT get_PlaySpeed(int32_t* value) override { return get<&PlayerModel::play_speed>(value); }
    HRESULT put_PlaySpeed(int32_t value) override { return ignore(value); }
    HRESULT get_RecordMode(int32_t* value) override { return get<&PlayerModel::record_mode>(value); }
    HRESULT put_RecordMode(int32_t value) override { return ignore(value); }
    HRESULT get_EnableFullScreen(int32_t* value) override { return get<&PlayerModel::enable_full_screen>(value); }
    HRESULT put_EnableFullScreen(int32_t value) override { return ignore(value); }

protected:
    const com::PropertyMap& property_map() const override;
    const com::ClassInfo& class_info() const override;

private:
    // The bindings the overrides and the member table share. A command with its arguments
    // converted; a persisted property's write through the property-write protocol; a read of the
    // controller or its model, converted back; a write accepted and ignored.
    template <auto member, class... Args>
    HRESULT call(Args... args)
    {
        return guard([&] { std::invoke(member, controller(), automation::inside(args)...); });
    }
    template <com::DISPID id, auto member, class Arg>
    HRESULT put(Arg value)
    {
        return write(id, [&] { std::invoke(member, controller(), automation::inside(value)); });
    }
    template <auto member, class Value>
    HRESULT get(Value* value)
    {
        return guard([&] { *value = automation::outside(std::invoke(member, source_of<member>())); });
    }
    HRESULT ignore(int32_t) { return com::S_OK; }

    // What a read member belongs to: the model, or the controller itself.
    template <auto member>
    const automation::owner_t<member>& source_of()
    {
        const PlayerController& controller = form().controller();
        if constexpr (std::is_same_v<automation::owner_t<member>, PlayerModel>)
            return controller.model();
        else
            return controller;
    }

    // The automation types of a controller member, for its entry in the member table.
    template <auto member, class = decltype(member)>
    struct Bound;
    template <auto member, class... Params>
    struct Bound<member, void (PlayerController::*)(Params...)> {
        static constexpr auto call = &TTuviPlayerLibraryImpl::call<member, automation::outside_t<Params>...>;
        template <com::DISPID id>
        static constexpr auto put = &TTuviPlayerLibraryImpl::put<id, member, automation::outside_t<Params>...>;
    };
    template <auto member, class Owner, class Read>
    struct Bound<member, Read (Owner::*)() const> {
        static constexpr auto get = &TTuviPlayerLibraryImpl::get<member, automation::read_t<Read>>;
    };

    PlayerController& controller() { return form().controller(); }
    void raise_posted(DISPID id, const std::string& param1, const std::string& param2);
};

inline const com::MemberTable<TTuviPlayerLibraryImpl>& TTuviPlayerLibraryImpl::members()
{
    static const com::MemberTable<TTuviPlayerLibraryImpl> table = [] {
        com::MemberTable<TTuviPlayerLibraryImpl> t("ITuviPlayerLibrary", IID_ITuviPlayerLibrary);
        constexpr auto ignore = &TTuviPlayerLibraryImpl::ignore;
        t.set_error_source(base::utf8_to_utf16(k_player_prog_id));
        common::FormSurface::add_members(t);
        t.method("Play", dispid::Play, Bound<&PlayerController::Play>::call);
        t.method("Pause", dispid::Pause, Bound<&PlayerController::Pause>::call);
        t.method("Stop", dispid::Stop, Bound<&PlayerController::Stop>::call);
        t.method(
            "ToggleFullScreen", dispid::ToggleFullScreen, Bound<&PlayerController::ToggleFullScreen>::call);
        t.method(
            "ChangeSpeed", dispid::ChangeSpeed, Bound<&PlayerController::ChangeSpeed>::call, { "N1", "N2" });
        t.method(
            "SetPosition", dispid::SetPosition, Bound<&PlayerController::SetPosition>::call, { "Position" });
        t.method("BookMark", dispid::BookMark, Bound<&PlayerController::BookMark>::call);
        t.method("Record", dispid::Record, Bound<&PlayerController::Record>::call, { "Param" });
        t.method("RecordStop", dispid::RecordStop, Bound<&PlayerController::RecordStop>::call);
        t.method("ToggleCaption", dispid::ToggleCaption, Bound<&PlayerController::ToggleCaption>::call);
        t.property("Mute", dispid::Mute, Bound<&PlayerModel::mute>::get,
            Bound<&PlayerController::WriteMute>::put<dispid::Mute>);
        t.property("SAMIFileName", dispid::SAMIFileName, Bound<&PlayerModel::sami_file_name>::get,
            Bound<&PlayerController::WriteSAMIFileName>::put<dispid::SAMIFileName>);
        t.property("FileName", dispid::FileName, Bound<&PlayerModel::file_name>::get,
            Bound<&PlayerController::WriteFileName>::put<dispid::FileName>);
        t.property("Volume", dispid::Volume, Bound<&PlayerController::VolumePercent>::get,
            Bound<&PlayerController::WriteVolume>::put<dispid::Volume>);
        t.property("CurrentPosition", dispid::CurrentPosition, Bound<&PlayerModel::current_position>::get,
            Bound<&PlayerController::WriteCurrentPosition>::put<dispid::CurrentPosition>);
        t.property("Duration", dispid::Duration, Bound<&PlayerModel::duration>::get,
            Bound<&PlayerController::WriteDuration>::put<dispid::Duration>);
        t.property("InitPlayerURL", dispid::InitPlayerURL, Bound<&PlayerModel::init_player_url>::get,
            Bound<&PlayerController::WriteInitPlayerURL>::put<dispid::InitPlayerURL>);
        t.property("ContentsKey", dispid::ContentsKey, Bound<&PlayerModel::contents_key>::get,
            Bound<&PlayerController::WriteContentsKey>::put<dispid::ContentsKey>);
        t.property("TBMDir", dispid::TBMDir, Bound<&PlayerModel::tbm_dir>::get,
            Bound<&PlayerController::WriteTBMDir>::put<dispid::TBMDir>);
        t.property("UseTime", dispid::UseTime, Bound<&PlayerModel::use_time>::get,
            Bound<&PlayerController::WriteUseTime>::put<dispid::UseTime>);
        t.property("PlayState", dispid::PlayState, Bound<&PlayerModel::play_state>::get, ignore);
        t.property("PlaySpeed", dispid::PlaySpeed, Bound<&PlayerModel::play_speed>::get, ignore);
        t.property("RecordMode", dispid::RecordMode, Bound<&PlayerModel::record_mode>::get, ignore);
        t.property("EnableFullScreen", dispid::EnableFullScreen, Bound<&PlayerModel::enable_full_screen>::get, ignore);
        return t;
    }();
    return table;
}

inline const com::PropertyMap& TTuviPlayerLibraryImpl::property_map() const
{
    static const com::PropertyMap map {
        { u"Mute", dispid::Mute },
        { u"SAMIFileName", dispid::SAMIFileName },
        { u"FileName", dispid::FileName },
        { u"Volume", dispid::Volume },
        { u"PlayState", dispid::PlayState },
        { u"CurrentPosition", dispid::CurrentPosition },
        { u"Duration", dispid::Duration },
        { u"InitPlayerURL", dispid::InitPlayerURL },
        { u"ContentsKey", dispid::ContentsKey },
        { u"TBMDir", dispid::TBMDir },
        { u"UseTime", dispid::UseTime },
        { u"PlaySpeed", dispid::PlaySpeed },
        { u"RecordMode", dispid::RecordMode },
        { u"EnableFullScreen", dispid::EnableFullScreen },
    };
    return map;
}

}
