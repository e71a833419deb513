/*
 * Defines the constructor and destructor, which add no work.
 */
#include "Views/Components/PageEnvironment.h"

PageEnvironment::PageEnvironment(QObject* parent) : QObject(parent) {}

PageEnvironment::~PageEnvironment() = default;
