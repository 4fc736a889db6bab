#include "ui/kit/InputText.h"

namespace orvandel {

QString InputText;

} // namespace orvandel
