#include "boards/vrc_irq.h"

#include "boards/register_fields.h"
#include "cpu/cpu.h"

namespace quil {

void ClockVrcIrq(Console& c, int base) {
    if (!(fields::U32(c, base + kVrcIrqControl) & 2)) return;
    const uint32_t old = fields::U32(c, base + kVrcIrqCounter);
    fields::SetU32(c, base + kVrcIrqCounter, old + 1);
    if (old >= 256) {
        RaiseIrq(c);
        fields::SetU32(c, base + kVrcIrqCounter, fields::U32(c, base + kVrcIrqLatch));
    }
}

void WriteVrcIrqControl(Console& c, int base, uint8_t v) {
    fields::SetU32(c, base + kVrcIrqControl, v);
    if (v & 2) fields::SetU32(c, base + kVrcIrqCounter, fields::U32(c, base + kVrcIrqLatch));
}

void AcknowledgeVrcIrq(Console& c, int base) {
    const uint32_t control = fields::U32(c, base + kVrcIrqControl);
    fields::SetU32(c, base + kVrcIrqControl, (control & 1) ? (control | 2) : (control & ~2u));
}

}  // namespace quil
