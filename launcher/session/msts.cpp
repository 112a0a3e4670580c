#include "launcher/session/msts.h"

namespace vqts {

Msts::Msts(QObject *parent) : QObject(parent) {}
Msts::~Msts() = default;

void Msts::Connect() {}

} // namespace vqts
