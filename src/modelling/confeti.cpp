#include "modelling/confeti.h"

#include "engine/render/texture_cache.h"

Confeti* Confeti::init(const std::string& descriptionFile, const std::vector<std::string>& images) {
  auto* confeti = new Confeti();
  for (const std::string& image : images) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(descriptionFile);
    if (!system) break;  // the description is unreadable for every image alike
    system->stopSystem();
    // A missing image keeps the description's own texture; the cache has said why.
    if (engine::Texture2D* texture = engine::TextureCache::getInstance().addImage(image))
      system->setTexture(texture);
    confeti->addChild(system);
    confeti->systems.emplace_back(system);
  }
  confeti->autorelease();
  return confeti;
}

void Confeti::play() {
  for (const auto& system : systems) {
    system->stopSystem();
    system->resetSystem();
  }
}
