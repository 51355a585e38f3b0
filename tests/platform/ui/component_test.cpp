#include "platform/ui/component.h"

#include "platform/base/error.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tuvi::ui;

namespace {

// Writes its name into a shared log when it is destroyed.
class Probe : public Component {
public:
    Probe(Component* owner, std::vector<std::string>& log, std::string name)
        : Component(owner)
        , m_log(log)
    {
        set_name(std::move(name));
    }
    ~Probe() override { m_log.push_back(name()); }

private:
    std::vector<std::string>& m_log;
};

}

TEST(Component, OwnerFreesWhatItOwnsInReverseCreationOrder)
{
    std::vector<std::string> log;
    auto owner = std::make_unique<Component>();
    create<Probe>(*owner, log, "A");
    auto& b = create<Probe>(*owner, log, "B");
    create<Probe>(b, log, "B1");
    create<Probe>(*owner, log, "C");
    ASSERT_EQ(owner->components().size(), 3u);

    owner.reset();
    EXPECT_EQ(log, (std::vector<std::string> { "C", "B", "B1", "A" }));
}

TEST(Component, ComponentDestroyedEarlyLeavesItsOwner)
{
    std::vector<std::string> log;
    auto owner = std::make_unique<Component>();
    create<Probe>(*owner, log, "A");
    auto* b = &create<Probe>(*owner, log, "B");
    create<Probe>(*owner, log, "C");
    WeakRef<Component> weak_b(b);

    delete b;
    EXPECT_FALSE(weak_b);
    EXPECT_EQ(owner->find_component("B"), nullptr);
    ASSERT_EQ(owner->components().size(), 2u);

    owner.reset();
    EXPECT_EQ(log, (std::vector<std::string> { "B", "C", "A" }));
}

TEST(Component, FindsOwnedComponentsByNameIgnoringCase)
{
    std::vector<std::string> log;
    Component owner;
    auto& timer = create<Probe>(owner, log, "Timer1");
    auto& nested_owner = create<Probe>(owner, log, "Panel");
    create<Probe>(nested_owner, log, "Inner");

    EXPECT_EQ(owner.find_component("Timer1"), &timer);
    EXPECT_EQ(owner.find_component("TIMER1"), &timer);
    EXPECT_EQ(owner.find<Probe>("timer1"), &timer);
    EXPECT_EQ(owner.find_component("Inner"), nullptr); // not owned directly
    EXPECT_EQ(owner.find_component("Missing"), nullptr);
    EXPECT_EQ(owner.find_component(""), nullptr);
}

TEST(Component, NameTakenByAnotherComponentOfTheSameOwnerIsRefused)
{
    std::vector<std::string> log;
    Component owner;
    create<Probe>(owner, log, "Image1");
    auto& other = create<Probe>(owner, log, "Image2");

    EXPECT_THROW(other.set_name("IMAGE1"), tuvi::base::Error);
    EXPECT_EQ(other.name(), "Image2");
    other.set_name("Image2"); // its own name again
    EXPECT_EQ(other.name(), "Image2");
    other.set_name("");
    EXPECT_EQ(other.name(), "");
    EXPECT_EQ(owner.find_component("Image2"), nullptr);

    Component elsewhere;
    auto& same_name = create<Probe>(elsewhere, log, "Image1");
    EXPECT_EQ(same_name.name(), "Image1");
    EXPECT_EQ(elsewhere.find_component("Image1"), &same_name);
}
