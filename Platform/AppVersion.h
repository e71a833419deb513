#pragma once

#include <QString>

// The one version of the app, its tools and its package, set in the build's project().
namespace AppVersion {
QString text();
}
