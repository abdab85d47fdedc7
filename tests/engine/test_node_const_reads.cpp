// A const node is only read: its children come in draw order without the node being tidied, so
// that threads reading the same node (a host asking what runs) never race.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/node.h"
#include "tests/harness/harness.h"

using eng::Node;

namespace {

TEST(NodeConstReads, AConstNodeGivesItsChildrenInDrawOrderAndStaysUntidiedForReadersOnManyThreads) {
    harness::Harness h;
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* gone = Node::create();
    parent->addChild(a, 1);
    parent->addChild(gone, 0);
    parent->addChild(b, 0);
    parent->addChild(c, 1);
    gone->setName("gone");
    b->setName("b");
    parent->removeChild(gone);
    a->setLocalZOrder(-2);  // out of draw order now, and a hole where `gone` was
    const Node* reader = parent;
    std::vector<std::vector<Node*>> seen(4);
    std::vector<Node*> byName(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < seen.size(); ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) seen[t] = reader->getChildren();
            byName[t] = reader->getChildByName("b");
        });
    for (std::thread& t : threads) t.join();
    for (size_t t = 0; t < seen.size(); ++t) {
        EXPECT_EQ(seen[t], (std::vector<Node*>{a, b, c}));
        EXPECT_EQ(byName[t], b);
    }
    EXPECT_EQ(reader->getChildByName("gone"), nullptr);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{a, b, c})) << "the writer's tidy list agrees";
}

}  // namespace
