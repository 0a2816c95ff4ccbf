/*
 * Hands out the colour texture and, on the first successful call, gives it a weak link back to
 * this render texture.
 */
#include "render/core/IRenderTexture.h"

#include "common/errors/ThrowStream.h"
#include "render/core/Texture.h"

namespace Quor {

const std::shared_ptr<ITexture>& IRenderTexture::getColorTexture() {
  if (!colorTexture_) ThrowStream("render texture without a colour texture").raise();
  if (!ownerTold_) {
    // The link is weak because this object already owns the texture; a shared pointer back would
    // keep both alive for good.
    if (auto* texture = dynamic_cast<Texture*>(colorTexture_.get())) texture->setOwner(weak_from_this());
    ownerTold_ = true;
  }
  return colorTexture_;
}

}  // namespace Quor
