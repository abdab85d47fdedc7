#include "game/app/layout_rows.h"

#include <vector>

#include "engine/action.h"
#include "game/app/scene_idioms.h"

eng::Vec2 Spot::resolve(const eng::Node* parent) const {
    eng::Vec2 p;
    switch (basis) {
        case Basis::Design: p = DesignPoint(point.x, point.y); break;
        case Basis::Units: p = point; break;
        case Basis::ParentCentre: {
            const eng::Size s = parent ? parent->getContentSize() : eng::Size{};
            p = eng::Vec2{s.width / 2.f, s.height / 2.f} + point;
            break;
        }
        case Basis::DesignByY: p = {DesignScaleY(point.x), DesignScaleY(point.y)}; break;
    }
    return p + add + eng::Vec2{0.f, i5 * static_cast<float>(I5_Height)};
}

eng::Vec2 ScaleRule::resolve() const {
    switch (basis) {
        case Basis::Uniform: {
            const float u = UniformDesignScale();
            return {u * kx, u * ky};
        }
        case Basis::DesignByCustom: return {DesignScaleX(kx), ky * CustomScaleY};
        case Basis::Units: break;
        case Basis::Design: return {DesignScaleX(kx), DesignScaleY(ky)};
    }
    return {kx, ky};
}

eng::Sprite* MakeSpriteNode(const char* picture) { return picture ? eng::Sprite::create(picture) : eng::Sprite::create(); }

eng::ProgressTimer* MakeBarNode(const char* picture) {
    eng::ProgressTimer* bar = eng::ProgressTimer::create(picture ? picture : "");
    bar->setType(eng::ProgressTimer::Type::Bar);
    return bar;
}

eng::ParticleSystem* MakeEmitterNode(const char* file, bool stopped) {
    const std::string name = file ? file : "";
    return stopped ? eng::ParticleSystem::createStopped(name) : eng::ParticleSystem::create(name);
}

eng::Label* MakeLabelNode(const char* text, const TextStyle& style) {
    eng::Label* label = eng::Label::create(text ? text : "", style.font ? style.font : "", style.size);
    label->setBold(style.bold);
    label->setTextColor(style.colour);
    if (style.shadow) label->enableShadow(style.shadowColour, style.shadowOffset);
    return label;
}

eng::ScrollView* MakeScrollNode(const Start& start, const eng::Node* parent) {
    const float h = parent ? parent->getContentSize().height : 0.f;
    eng::ScrollView* view = eng::ScrollView::create({start.scrollView.x, start.scrollView.y * h});
    if (!start.scroller) return view;
    view->setDirection(eng::ScrollView::Direction::Horizontal);
    view->setContentSize({start.scrollContent.x, start.scrollContent.y * h});
    view->setContentOffset(start.scrollOffset);
    view->setTouchEnabled(false);
    return view;
}

void ApplyRow(eng::Node* node, eng::Node* parent, int z, const Spot& where, const ScaleRule& scale, const Start& start) {
    if (start.anchored) node->setAnchorPoint(start.anchor);
    node->setPosition(where.resolve(parent));
    const eng::Vec2 s = scale.resolve();
    node->setScale(s.x, s.y);
    node->setRotation(start.rotation);
    node->setOpacity(start.opacity);
    node->setVisible(!start.hidden);
    if (start.flippedX) {
        if (auto* sprite = dynamic_cast<eng::Sprite*>(node)) sprite->setFlippedX(true);
    }
    if (start.grouped) {
        if (auto* emitter = dynamic_cast<eng::ParticleSystem*>(node)) emitter->setPositionType(eng::ParticlePositionType::Grouped);
    }
    if (start.bar) {
        if (auto* bar = dynamic_cast<eng::ProgressTimer*>(node)) {
            bar->setMidpoint(start.barMidpoint);
            bar->setBarChangeRate(start.barRate);
            bar->setPercentage(start.barPercent);
        }
    }
    parent->addChild(node, z);
    if (start.busyFor > 0.f) node->runAction(eng::DelayTime::create(start.busyFor));
}

void BuildSpriteArray(std::span<eng::Sprite*> nodes, eng::Node* parent, std::span<const std::string> pictures,
                      std::span<const Spot> places, int z, const ScaleRule& scale, const Start& start) {
    if (!parent) return;
    for (size_t k = 0; k < nodes.size(); ++k) {
        nodes[k] = nullptr;
        if (k >= pictures.size() || k >= places.size() || pictures[k].empty()) continue;
        nodes[k] = MakeSpriteNode(pictures[k].c_str());
        ApplyRow(nodes[k], parent, z, places[k], scale, start);
    }
}

void BuildSpriteArray(std::span<eng::Sprite*> nodes, eng::Node* parent, const char* picture,
                      std::span<const Spot> places, int z, const ScaleRule& scale, const Start& start) {
    const std::vector<std::string> pictures(nodes.size(), picture ? picture : "");
    BuildSpriteArray(nodes, parent, pictures, places, z, scale, start);
}
