/*
 * Queues addresses, reads the whole queue in one call to the derived read, and keeps each outcome
 * by href for the loader's life.
 */
#include "platform/browser/resource_loader.h"

#include <algorithm>
#include <utility>

namespace tuvi::browser {

void ResourceLoader::want(const Url& address)
{
    std::string href = address.href();
    // An address that is already read or queued is dropped, compared by href.
    if (m_outcomes.contains(href)
        || std::any_of(m_wanted.begin(), m_wanted.end(), [&](const Url& wanted) { return wanted.href() == href; }))
        return;
    m_wanted.push_back(address);
}

void ResourceLoader::load_wanted()
{
    // The queue is emptied before reading, so addresses noted during read wait for the next call.
    std::vector<Url> wanted = std::exchange(m_wanted, {});
    if (wanted.empty())
        return;
    std::vector<FetchOutcome> outcomes = read(wanted);
    // Outcomes pair with addresses by position, so read must return one per address. emplace keeps
    // an earlier outcome for the same href.
    for (size_t i = 0; i < wanted.size(); ++i)
        m_outcomes.emplace(wanted[i].href(), std::move(outcomes[i]));
}

const FetchOutcome* ResourceLoader::outcome(const Url& address) const
{
    auto found = m_outcomes.find(address.href());
    return found == m_outcomes.end() ? nullptr : &found->second;
}

}
