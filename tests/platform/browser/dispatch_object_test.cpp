#include "platform/browser/page.h"
#include "platform/browser/script/script_text.h"
#include "platform/com/member_table.h"
#include "platform/com/object.h"
#include "platform/loop/loop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tuvi;
using namespace tuvi::com;
using testing::ElementsAre;

namespace {

inline constexpr Guid IID_INode = guid("{3D0C2B6E-7A41-4C55-9B7E-1F2A60D4C811}");

class INode : public IDispatch {
public:
    static constexpr const Guid& iid = IID_INode;
};

// An object whose members take and give what the bridge converts: any Variant, a 16-bit integer,
// another object.
class Node final : public Object<Dispatch<Node, INode>> {
public:
    static const MemberTable<Node>& members()
    {
        static const MemberTable<Node> table = [] {
            MemberTable<Node> t("INode", IID_INode);
            t.property("Name", 1, &Node::get_Name, &Node::put_Name);
            t.method("Take", 2, &Node::Take, { "Value" });
            t.property("Last", 3, &Node::get_Last);
            t.property("Small", 4, &Node::get_Small, &Node::put_Small);
            t.method("Adopt", 5, &Node::Adopt, { "Child" });
            t.property("Child", 6, &Node::get_Child);
            return t;
        }();
        return table;
    }

    HRESULT get_Name(std::u16string* value)
    {
        *value = m_name;
        return S_OK;
    }
    HRESULT put_Name(const std::u16string& value)
    {
        m_name = value;
        return S_OK;
    }
    HRESULT Take(const Variant& value)
    {
        taken.push_back(value);
        return S_OK;
    }
    HRESULT get_Last(Variant* value)
    {
        *value = taken.empty() ? Variant() : taken.back();
        return S_OK;
    }
    HRESULT get_Small(int16_t* value)
    {
        *value = m_small;
        return S_OK;
    }
    HRESULT put_Small(int16_t value)
    {
        m_small = value;
        return S_OK;
    }
    HRESULT Adopt(IDispatch* child)
    {
        m_child = child;
        return S_OK;
    }
    HRESULT get_Child(ComPtr<IDispatch>* value)
    {
        *value = m_child;
        return S_OK;
    }

    std::vector<Variant> taken;

private:
    std::u16string m_name { u"root" };
    int16_t m_small { 0 };
    ComPtr<IDispatch> m_child;
};

// A page with a Node as the global `node`.
struct NodePage {
    loop::ManualClock clock;
    loop::Loop loop { clock };
    std::vector<std::string> console;
    std::vector<std::string> problems;
    browser::Page page { browser::parse_address("/pages/node.html"),
        { [this](const std::string& line) { console.push_back(line); },
            [this](const std::string& report) { problems.push_back(report); }, {} } };
    ComPtr<Node> node = make<Node>();

    NodePage()
    {
        browser::ScriptHeap& heap = page.heap();
        EXPECT_FALSE(heap.put_global("node", heap.dispatch(ComPtr<IDispatch>(node.get())), "test", 1));
    }

    // The node may hold itself (through what it took or adopted); the page goes first.
    ~NodePage()
    {
        node->taken.clear();
        node->Adopt(nullptr);
    }

    void run(const std::string& script) { page.run(browser::utf8_to_script(script), "test", 1); }
};

}

TEST(DispatchObject, ScriptValuesReachAVariantParameterInTheirNaturalTypes)
{
    NodePage bench;
    bench.run("node.Take(5); node.Take(-2147483648); node.Take(2.5); node.Take(4294967296); node.Take(-0);"
              "node.Take('글'); node.Take(true); node.Take(null); node.Take(undefined); node.Take(node);");

    const std::vector<Variant>& taken = bench.node->taken;
    ASSERT_EQ(taken.size(), 10u);
    EXPECT_EQ(taken[0], Variant(5));
    EXPECT_EQ(taken[1], Variant(INT32_MIN));
    EXPECT_EQ(taken[2], Variant(2.5));
    EXPECT_EQ(taken[3], Variant(4294967296.0));
    EXPECT_EQ(taken[4].type(), VarType::r8) << "-0 is no integer";
    EXPECT_EQ(taken[5], Variant(u"글"));
    EXPECT_EQ(taken[6], Variant(true));
    EXPECT_TRUE(taken[7].is_empty());
    EXPECT_TRUE(taken[8].is_empty());
    ASSERT_EQ(taken[9].type(), VarType::dispatch);
    EXPECT_EQ(taken[9].dispatch().get(), static_cast<IDispatch*>(bench.node.get()));
    EXPECT_TRUE(bench.problems.empty());
}

TEST(DispatchObject, ObjectResultsBecomeScriptObjectsOfTheirOwn)
{
    NodePage bench;
    ComPtr<Node> child = make<Node>();
    child->put_Name(u"child");
    bench.node->Adopt(child.get());
    bench.run("console.log(node.Child.Name, node.child.name, String(node.Child), node.Child === node.Child);"
              "node.Child.Adopt(node); console.log(node.Child.Child.Name);"
              "node.Take(12); console.log(typeof node.Last, node.Last);"
              "node.Small = 70000; console.log(node.Small);");

    EXPECT_THAT(bench.console, ElementsAre("child child [object INode] false", "root", "number 12", "4464"));
    child->Adopt(nullptr);
    EXPECT_TRUE(bench.problems.empty());
}
