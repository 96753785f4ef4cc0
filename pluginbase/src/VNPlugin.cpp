#include "VNPlugin.h"

namespace
{
// The product version that every plug-in object reports.
constexpr unsigned ProductVersion = 240;
} // namespace

VNPlugin::VNPlugin(QObject* parent) : QObject(parent) {}

VNPlugin::~VNPlugin() = default;

VNPlugin::InterfaceType VNPlugin::GetInterfaceType() const
{
    return Tool;
}

unsigned VNPlugin::GetProductVersion() const
{
    return ProductVersion;
}
