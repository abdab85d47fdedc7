/*
 * Holds the one installed set of graphics services in a function-local static, which is empty
 * until a set is installed.
 */
#include "engine/graphics.h"

namespace eng {

namespace {
std::shared_ptr<GraphicsServices>& installed() {
    static std::shared_ptr<GraphicsServices> services;
    return services;
}
}  // namespace

GraphicsServices* graphicsServices() { return installed().get(); }

void setGraphicsServices(std::shared_ptr<GraphicsServices> services) { installed() = std::move(services); }

}  // namespace eng
