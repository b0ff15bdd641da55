/*
 * Makes centrals through a replaceable factory, falling back to QtBleCentral when none is set; a
 * new factory affects only centrals created afterwards.
 */
#include "BleCentral.h"

#include "QtBleCentral.h"

namespace {
BleCentral::Factory &factory()
{
    static BleCentral::Factory f;
    return f;
}
} // namespace

BleCentral::BleCentral(QObject *parent) : QObject(parent) {}

BleCentral::~BleCentral() = default;

BleCentral *BleCentral::create(QObject *parent)
{
    if (factory())
        return factory()(parent);
    return new QtBleCentral(parent);
}

void BleCentral::setFactory(Factory f)
{
    factory() = std::move(f);
}
