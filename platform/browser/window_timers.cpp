#include "platform/browser/window_timers.h"

#include "platform/browser/native_function.h"
#include "platform/browser/page.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace tuvi::browser {

namespace {

// In the heap's stash: { timer id: [callback, extra arguments...] }.
constexpr const char* k_timers_key = DUK_HIDDEN_SYMBOL("timers");
// The longest delay a timer takes, as browsers hold it: about 24.8 days.
constexpr double k_longest_delay_ms = 2147483647.0;

void push_timer_table(duk_context* context)
{
    duk_push_global_stash(context);
    if (!duk_get_prop_string(context, -1, k_timers_key)) {
        duk_pop(context);
        duk_push_bare_object(context);
        duk_dup(context, -1);
        duk_put_prop_string(context, -3, k_timers_key);
    }
    duk_remove(context, -2);
}

int64_t delay_at(duk_context* context, duk_idx_t index)
{
    double delay = duk_get_number_default(context, index, 0);
    if (std::isnan(delay) || delay < 0)
        return 0;
    return static_cast<int64_t>(std::min(delay, k_longest_delay_ms));
}

int start_timer(duk_context* context, bool repeat)
{
    Page& page = Page::of(context);
    if (!duk_is_callable(context, 0) && !duk_is_string(context, 0)) {
        push_error(context, std::string(repeat ? "setInterval" : "setTimeout") + " takes a function or a script text.");
        return k_throw;
    }
    if (page.closed()) {
        duk_push_int(context, 0);
        return 1;
    }
    duk_idx_t count = duk_get_top(context);
    int id = page.timers().add(delay_at(context, 1), repeat);
    push_timer_table(context);
    duk_push_array(context);
    duk_dup(context, 0);
    duk_put_prop_index(context, -2, 0);
    for (duk_idx_t i = 2; i < count; ++i) {
        duk_dup(context, i);
        duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(i - 1));
    }
    duk_put_prop_index(context, -2, static_cast<duk_uarridx_t>(id));
    duk_push_int(context, id);
    return 1;
}

int set_timeout(duk_context* context)
{
    return start_timer(context, false);
}

int set_interval(duk_context* context)
{
    return start_timer(context, true);
}

void forget_timer(duk_context* context, int id)
{
    push_timer_table(context);
    duk_del_prop_index(context, -1, static_cast<duk_uarridx_t>(id));
    duk_pop(context);
}

int clear_timer(duk_context* context)
{
    if (!duk_is_number(context, 0))
        return 0;
    int id = duk_get_int(context, 0);
    if (id <= 0)
        return 0;
    Page::of(context).timers().remove(id);
    forget_timer(context, id);
    return 0;
}

}

void install_timer_functions(Page& page)
{
    duk_context* context = page.heap().context();
    duk_push_global_object(context);
    put_function(context, -1, "setTimeout", native<set_timeout>, DUK_VARARGS);
    put_function(context, -1, "setInterval", native<set_interval>, DUK_VARARGS);
    put_function(context, -1, "clearTimeout", native<clear_timer>, 1);
    put_function(context, -1, "clearInterval", native<clear_timer>, 1);
    duk_pop(context);
}

void fire_script_timer(Page& page, int id)
{
    duk_context* context = page.heap().context();
    duk_idx_t top = duk_get_top(context);
    push_timer_table(context);
    if (duk_get_prop_index(context, -1, static_cast<duk_uarridx_t>(id))) {
        duk_idx_t entry = duk_get_top_index(context);
        if (!page.timers().contains(id))
            forget_timer(context, id);
        duk_get_prop_index(context, entry, 0);
        if (duk_is_string(context, -1)) {
            page.run(script_text_at(context, -1), page.name() + " (timer)", 1);
        } else {
            duk_size_t count = duk_get_length(context, entry);
            for (duk_uarridx_t i = 1; i < count; ++i)
                duk_get_prop_index(context, entry, i);
            page.call(static_cast<int>(count - 1), page.name(), 0);
        }
    }
    duk_set_top(context, top);
}

}
