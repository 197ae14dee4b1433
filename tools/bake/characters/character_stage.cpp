// The baker's "characters" stage: every assets/characters/<Name>/recipe.txt becomes
//
//   <Name>/<Name>.xml, 360.xml, Finish.xml, Start.xml     the lesson and its screens
//   <Name>/Full/<Name>N.plist/.png, <Name>/Half/<Name>N…   the character's atlases
//   Carousel/<Name>/<Name>0.plist/.png                     its card, turn and idle frames
//   <LANG>/<Name>_s01.mp3 …, <LANG>/<Name>_voice.wav       narration and the voice source
//   Carousel/AUDIO/<Name>_idle.mp3, <Name>_finish.mp3, <Name>/joke.mp3
//   Review/<Name>_lesson.png                               the lesson's contact sheet
//
// and assets/sets/sets.txt becomes Sets.xml with the decoration cards' atlas. The lists of
// atlases (Textures.xml, Carousel/Textures.xml) come from the "character-lists" stage, which
// runs after this one and sees how many pages each atlas got. A new character is a new recipe
// folder: nothing here names a character.
#include <algorithm>
#include <map>
#include <memory>

#include "tools/bake/atlas/atlas_files.h"
#include "tools/bake/characters/character_pictures.h"
#include "tools/bake/characters/character_xml.h"
#include "tools/bake/characters/lesson_sheet.h"
#include "tools/bake/characters/narration_products.h"
#include "tools/bake/clay/clay_error.h"
#include "tools/bake/clay/figure_text.h"
#include "tools/bake/clay/image_codec.h"
#include "tools/bake/core/atomic_file.h"
#include "tools/bake/core/bake_error.h"
#include "tools/bake/core/stage.h"
#include "tools/bake/sounds/audio_tools.h"

namespace bake {

namespace fs = std::filesystem;
using namespace characters;

namespace {

// Copies the pixel buffer, so the source stays usable: buildPictures converts an image first and
// moves it away afterwards.
Image toBakeImage(const clay::Image& picture) {
  Image image(picture.width, picture.height);
  image.rgba = picture.rgba;
  return image;
}

// A ClayError leaves here as a BakeError with the same message; other exceptions pass through
// unchanged.
template <typename Body>
void guarded(const Body& body) {
  try {
    body();
  } catch (const clay::ClayError& e) {
    throw BakeError(e.what());
  }
}

// The rest of the stage expects pages at base plus a number counted from 0, such as Decor0.plist,
// so base itself carries no number.
void writeAtlas(BuildContext& build, const std::string& base, std::vector<NamedImage> pictures) {
  AtlasOptions options;
  writeAtlasFiles(build, base, packAtlas(pictures, options), TextureFormat::Png, true);
}

// Renders every picture of the plan into one array, then hands the results out in the same order
// to three atlases and the contact sheet.
void buildPictures(const Recipe& recipe, BuildContext& build) {
  LessonPlan plan = planLesson(recipe);
  FigureCamera camera = figureCamera(recipe);
  // Every picture on one thread of its own, the largest first, so that the last character of a
  // parallel bake does not render its pictures alone on one core.
  std::vector<const Picture*> all;
  // Lesson pictures must come before carousel pictures, because the single counter next walks the
  // results in this order. The pointers refer into plan, so its vectors must not change meanwhile.
  for (const Picture& p : plan.lessonPictures)
    all.push_back(&p);
  for (const Picture& p : plan.carouselPictures)
    all.push_back(&p);
  // A picture that several frames show is rendered once.
  std::vector<size_t> source = firstSameRender(all);
  // Keeps only pictures that are their own source. With source {0, 1, 0, 3} the order is {0, 1,
  // 3}, and picture 2 later gets a copy of picture 0.
  std::vector<int> order;
  for (size_t i = 0; i < all.size(); ++i)
    if (source[i] == i) order.push_back(static_cast<int>(i));
  // Sizes 512, 1024, 1024 give the order 1, 2, 0. The stable sort leaves equal sizes in plan
  // order.
  std::stable_sort(order.begin(), order.end(),
                   [&](int a, int b) { return all[size_t(a)]->size > all[size_t(b)]->size; });
  // Sized before the parallel loop, so a task only assigns to its own slot and needs no lock,
  // whatever order the tasks finish in.
  std::vector<clay::Image> rendered(all.size());
  build.parallelFor(static_cast<int>(order.size()), [&](int n) {
    size_t i = size_t(order[size_t(n)]);
    rendered[i] = renderPicture(recipe, camera, *all[i], 1);
  });
  // Copied rather than moved, because the loops below move each slot out in turn and the source's
  // own frame still needs its pixels. Source slots are empty until the rendering above is done.
  for (size_t i = 0; i < all.size(); ++i)
    if (source[i] != i) rendered[i] = rendered[source[i]];

  std::vector<NamedImage> full, half, carousel;
  std::map<std::string, clay::Image> sheetPictures;
  size_t next = 0;
  for (const Picture& p : plan.lessonPictures) {
    clay::Image image = std::move(rendered[next++]);
    full.push_back({p.frame, toBakeImage(image)});
    half.push_back({p.frame, toBakeImage(halfSize(image))});
    sheetPictures[p.frame] = std::move(image);
  }
  for (const Picture& p : plan.carouselPictures) {
    clay::Image image = std::move(rendered[next++]);
    if (p.frame == plan.card)
      carousel.push_back({plan.cardBlurred, toBakeImage(blurredQuarter(image))});
    carousel.push_back({p.frame, toBakeImage(image)});
  }
  const std::string& n = recipe.name;
  writeAtlas(build, n + "/Full/" + n, std::move(full));
  writeAtlas(build, n + "/Half/" + n, std::move(half));
  writeAtlas(build, "Carousel/" + n + "/" + n, std::move(carousel));
  build.writeOutput("Review/" + n + "_lesson.png",
                    clay::encodePng(lessonSheet(recipe, plan, sheetPictures)));
}

// Sox starts without an input file (-n) and makes a mono 16-bit wave from the effect words, which
// lame then encodes. The wave has a fixed name, so two sounds built at once need separate scratch
// folders.
void buildSound(const std::string& effects, const std::string& output, BuildContext& build) {
  std::string wav = (build.scratch() / "sound.wav").string();
  runSox(build, {"-n", "-r", std::to_string(kSampleRate), "-c", "1", "-b", "16"}, wav,
         splitWords(effects));
  runLame(build, wav, build.outputPath(output).string());
}

class CharacterStage : public Stage {
 public:
  std::string name() const override { return "characters"; }
  int version() const override { return 2; }  // 2: the contact sheet keeps every piece whole

  // Recipes are read now because their names and sounds decide which products exist. recipes and
  // files stay in step, entry for entry. The XML and picture products keep only paths and names
  // and read the recipe again when built.
  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<Product> products;
    std::vector<Recipe> recipes;
    std::vector<fs::path> files;
    for (const fs::path& file : context.sourceFiles("characters", {"recipe.txt"})) {
      if (file.filename() != "recipe.txt") continue;
      recipes.push_back(readRecipe(file));
      files.push_back(file);
      // Outputs are named from the recipe, while CharacterListStage takes names from the folders.
      // If the two differed, the lists would look for atlas pages in the wrong place.
      if (recipes.back().name != file.parent_path().filename().string())
        throw BakeError(file.string() + ": the character line must name its folder (" +
                        file.parent_path().filename().string() + ")");
    }
    for (size_t i = 0; i < recipes.size(); ++i)
      addCharacter(recipes[i], files[i], products);
    for (Product& p : narrationProducts(recipes))
      products.push_back(std::move(p));
    fs::path setsFile = context.sources / "sets" / "sets.txt";
    if (fs::is_regular_file(setsFile)) addSets(context, setsFile, recipes, files, products);
    return products;
  }

 private:
  static void addCharacter(const Recipe& recipe, const fs::path& file,
                           std::vector<Product>& products) {
    const std::string& n = recipe.name;
    Product xml;
    xml.id = "characters:" + n + "/xml";
    xml.inputs = {file};
    // The files list a narration child per language: a language added is a new XML.
    for (const std::string& language : narrationLanguages())
      xml.params += language + " ";
    xml.outputs = {n + "/" + n + ".xml", n + "/360.xml", n + "/Finish.xml", n + "/Start.xml"};
    xml.build = [file, n](BuildContext& build) {
      guarded([&] {
        Recipe r = readRecipe(file);
        LessonPlan plan = planLesson(r);
        build.writeOutput(n + "/" + n + ".xml", lessonXml(r, plan));
        // The camera is needed to work out the size of each part's picture, so this page does not
        // wait for the pictures to be rendered.
        build.writeOutput(n + "/360.xml", mode360Xml(r, plan, figureCamera(r)));
        build.writeOutput(n + "/Finish.xml", finishXml(r, plan));
        build.writeOutput(n + "/Start.xml", startXml(r, plan));
      });
    };
    products.push_back(std::move(xml));

    Product pictures;
    pictures.id = "characters:" + n + "/pictures";
    pictures.inputs = {file};
    // Only page 0 of an atlas can be named before packing; CharacterListStage finds the further
    // pages on disk.
    pictures.outputs = {n + "/Full/" + n + "0.plist", n + "/Half/" + n + "0.plist",
                        "Carousel/" + n + "/" + n + "0.plist", "Review/" + n + "_lesson.png"};
    pictures.build = [file](BuildContext& build) {
      guarded([&] { buildPictures(readRecipe(file), build); });
    };
    // The longest products of the bake: start them before the short ones.
    pictures.weight = 1e12;
    products.push_back(std::move(pictures));

    // A new sound kind needs a row with its path here. Kinds that a recipe leaves out get no
    // product.
    std::map<std::string, std::string> soundOutputs = {
        {"idle", "Carousel/AUDIO/" + n + "_idle.mp3"},
        {"finish", "Carousel/AUDIO/" + n + "_finish.mp3"},
        {"joke", n + "/joke.mp3"}};
    for (const auto& [kind, effects] : recipe.sounds) {
      Product p;
      p.id = "characters:" + soundOutputs[kind];
      // The sound is made from the effect text alone, so that text goes into params and the recipe
      // is not listed as an input.
      p.params = effects;
      p.outputs = {soundOutputs[kind]};
      p.build = [effects, out = soundOutputs[kind]](BuildContext& build) {
        buildSound(effects, out, build);
      };
      products.push_back(std::move(p));
    }
  }

  static void addSets(const PlanContext& context, const fs::path& setsFile,
                      const std::vector<Recipe>& recipes, const std::vector<fs::path>& files,
                      std::vector<Product>& products) {
    SetList sets = readSetList(setsFile);
    std::vector<fs::path> decorFiles;
    for (const SetEntry& set : sets.sets)
      for (const SetCard& card : set.cards) {
        if (card.decor.size()) {
          fs::path clayFile = context.sources / "sets" / (card.decor + ".clay");
          if (!fs::is_regular_file(clayFile))
            throw BakeError(setsFile.string() + ": no decoration " + clayFile.string());
          decorFiles.push_back(clayFile);
          continue;
        }
        bool found = false;
        for (const Recipe& r : recipes)
          found = found || r.name == card.character;
        // setsXml leaves out a card whose recipe it cannot find, so this check is what makes the
        // mistake visible.
        if (!found) throw BakeError(setsFile.string() + ": no recipe for " + card.character);
      }
    Product xml;
    xml.id = "characters:Sets.xml";
    xml.inputs = files;
    xml.inputs.push_back(setsFile);
    xml.outputs = {"Sets.xml"};
    xml.build = [setsFile, files](BuildContext& build) {
      std::vector<Recipe> rs;
      std::vector<LessonPlan> plans;
      for (const fs::path& f : files) {
        rs.push_back(readRecipe(f));
        plans.push_back(planLesson(rs.back()));
      }
      build.writeOutput("Sets.xml", setsXml(readSetList(setsFile), rs, plans));
    };
    products.push_back(std::move(xml));

    if (decorFiles.empty()) return;
    Product decor;
    decor.id = "characters:decorations";
    decor.inputs = decorFiles;
    // A card gives its decoration's size and yaw, so sets.txt is an input as well as the clay
    // files.
    decor.inputs.push_back(setsFile);
    decor.outputs = {"Carousel/Decor/Decor0.plist"};
    decor.build = [setsFile, sources = context.sources](BuildContext& build) {
      guarded([&] {
        SetList list = readSetList(setsFile);
        std::vector<NamedImage> pictures;
        std::map<std::string, bool> done;
        for (const SetEntry& set : list.sets)
          for (const SetCard& card : set.cards) {
            // operator[] adds false for a name not seen before. A decoration is drawn for the
            // first card that uses it, at that card's size and yaw, and later cards show the same
            // frames.
            if (card.decor.empty() || done[card.decor]) continue;
            done[card.decor] = true;
            clay::Figure figure =
                clay::readFigureFile((sources / "sets" / (card.decor + ".clay")).string()).figure;
            clay::RenderOptions options;
            options.threads = 1;
            clay::Image image = clay::render(
                figure, clay::framing(figure, card.size, card.size, 0.08f, card.yaw), {}, options);
            // setsXml takes its names from the same two functions, which keeps the XML and the
            // atlas in agreement.
            pictures.push_back({decorFrame(card.decor), toBakeImage(image)});
            pictures.push_back({decorBlurredFrame(card.decor), toBakeImage(blurredQuarter(image))});
          }
        writeAtlas(build, "Carousel/Decor/Decor", std::move(pictures));
      });
    };
    products.push_back(std::move(decor));
  }
};

// Textures.xml and Carousel/Textures.xml: the atlas pages the characters stage wrote.
class CharacterListStage : public Stage {
 public:
  std::string name() const override { return "character-lists"; }
  int version() const override { return 1; }
  // Pages are counted on disk during planning, so the characters stage must have written its
  // atlases before this stage is planned.
  std::vector<std::string> after() const override { return {"characters"}; }

  std::vector<Product> plan(const PlanContext& context) override {
    std::vector<AtlasGroup> groups, carousel;
    std::vector<std::string> names;
    for (const fs::path& file : context.sourceFiles("characters", {"recipe.txt"}))
      if (file.filename() == "recipe.txt") names.push_back(file.parent_path().filename().string());
    // Counts up from 0 and stops at the first missing plist. With Cat0.plist and Cat1.plist
    // present it returns two paths ending in Cat0 and Cat1, without the extension; with no page 0
    // the list is empty.
    auto pages = [&](const std::string& base) {
      std::vector<std::string> found;
      for (int i = 0; fs::is_regular_file(context.out / (base + std::to_string(i) + ".plist")); ++i)
        found.push_back(base + std::to_string(i));
      return found;
    };
    std::string params;
    for (const std::string& n : names) {
      groups.push_back({n, pages(n + "/Full/" + n), pages(n + "/Half/" + n)});
      // The pages go into the half list because carouselTexturesXml reads only that one.
      carousel.push_back({n, {}, pages("Carousel/" + n + "/" + n)});
    }
    carousel.push_back({"Decor", {}, pages("Carousel/Decor/Decor")});
    std::string textures = texturesXml(groups), carouselTextures = carouselTexturesXml(carousel);
    Product p;
    p.id = "character-lists:Textures.xml";
    // The whole texts serve as params, so a changed number of pages shows up there although no
    // input is listed.
    p.params = textures + carouselTextures;
    p.outputs = {"Textures.xml", "Carousel/Textures.xml"};
    p.build = [textures, carouselTextures](BuildContext& build) {
      build.writeOutput("Textures.xml", textures);
      build.writeOutput("Carousel/Textures.xml", carouselTextures);
    };
    return {p};
  }
};

}  // namespace

std::unique_ptr<Stage> makeCharacterStage() {
  return std::make_unique<CharacterStage>();
}

std::unique_ptr<Stage> makeCharacterListStage() {
  return std::make_unique<CharacterListStage>();
}

}  // namespace bake
