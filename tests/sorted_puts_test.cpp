// Puts into a sorted object leave exactly the order that inserting each
// record in order leaves, duplicates included, whatever the sequence of
// puts, removals and looks at the order: checked against a model built on
// the list's own ordered insertion and binary search.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ini_fixture.h"
#include "toolbox/names.h"
#include "toolbox/pointer_list.h"

namespace {

// One record of the model: a name (section name or tag) and its value.
struct Entry {
    std::string name, value;
};

int CompareEntries(const void *a, const void *b) {
    return toolbox::CompareNames(static_cast<const Entry *>(a)->name.c_str(),
                                 static_cast<const Entry *>(b)->name.c_str());
}

int CompareKey(const void *key, const void *entry) {
    return toolbox::CompareNames(static_cast<const char *>(key), static_cast<const Entry *>(entry)->name.c_str());
}

// A sorted list as every put kept it before: each record inserted in order
// at once, a replacement landing where a binary search lands.
class OrderedModel {
  public:
    OrderedModel() = default;
    OrderedModel(const OrderedModel &) = delete;
    OrderedModel &operator=(const OrderedModel &) = delete;
    ~OrderedModel() {
        while (list_.Count() > 0)
            delete static_cast<Entry *>(list_.Remove(1));
    }

    Entry *At(int position) const { return static_cast<Entry *>(list_.At(position)); }
    int Count() const { return list_.Count(); }
    int Search(const std::string &name) const { return list_.BinarySearch(name.c_str(), CompareKey); }

    // A put with duplicate checking: the record a search finds takes the
    // new text, every other record of the name goes.  Without it, or when
    // the name is new, a record is inserted in order.
    void Put(const std::string &name, const std::string &value, bool checkDuplicates) {
        int found = checkDuplicates ? Search(name) : 0;
        if (found == 0) {
            ASSERT_TRUE(list_.InsertInOrder(new Entry{name, value}, CompareEntries));
            return;
        }
        Entry *first = At(found);
        *first = Entry{name, value};
        for (int position = Count(); position >= 1; --position)
            if (At(position) != first && toolbox::NamesEqual(At(position)->name.c_str(), name.c_str()))
                delete static_cast<Entry *>(list_.Remove(position));
    }

    // Removes every record of the name, each where a search lands.
    void RemoveAll(const std::string &name) {
        while (int found = Search(name))
            delete static_cast<Entry *>(list_.Remove(found));
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (int position = 1; position <= Count(); ++position)
            names.push_back(At(position)->name);
        return names;
    }

  private:
    toolbox::PointerList list_;
};

// A few hundred names, spelled in more than one way, so that replacements
// and, without duplicate checking, records of equal names are frequent.
std::string RandomName(std::mt19937 &random, int pool) {
    static const char *const kSpellings[] = {"key", "Key", "KEY"};
    return std::string(kSpellings[random() % 3]) + std::to_string(random() % pool);
}

} // namespace

TEST(SortedPuts, LeaveTheOrderOfOrderedInsertion) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        const int pool = seed % 3 == 0 ? 12 : 300; // few names: many of each
        IniPtr ini = NewIni(1);
        OrderedModel sections;
        std::vector<std::unique_ptr<OrderedModel>> items; // of each model section, by name
        // The model section, made by the first put into it.
        auto itemsOf = [&](const std::string &section, bool make) -> OrderedModel * {
            if (int position = sections.Search(section))
                return items[std::stoul(sections.At(position)->value)].get();
            if (!make)
                return nullptr;
            items.push_back(std::make_unique<OrderedModel>());
            sections.Put(section, std::to_string(items.size() - 1), true);
            return items.back().get();
        };
        bool checkDuplicates = true;
        auto compare = [&] {
            ASSERT_EQ(SectionNames(ini.get()), sections.Names());
            for (int s = 1; s <= sections.Count(); ++s) {
                const std::string &section = sections.At(s)->name;
                const OrderedModel &model = *items[std::stoul(sections.At(s)->value)];
                std::vector<std::string> expected;
                for (int i = 1; i <= model.Count(); ++i)
                    expected.push_back(model.At(i)->name + "=" + model.At(i)->value);
                ASSERT_EQ(Items(ini.get(), section.c_str()), expected) << section;
            }
            ExpectConsistent(ini.get());
        };
        for (int step = 0; step < 4000; ++step) {
            std::string section = "S" + std::to_string(random() % 4);
            std::string tag = RandomName(random, pool);
            unsigned what = random() % 100;
            if (what < 70) {
                std::string value = std::to_string(step);
                ASSERT_EQ(ini::PutItem(ini.get(), section.c_str(), tag.c_str(), value.c_str(), 0), 0);
                itemsOf(section, true)->Put(tag, value, checkDuplicates);
            } else if (what < 85) {
                int removed = Ini_RemoveItem(ini.get(), section.c_str(), tag.c_str());
                OrderedModel *model = itemsOf(section, false);
                ASSERT_EQ(removed, model && model->Search(tag) ? 1 : 0);
                if (model)
                    model->RemoveAll(tag);
            } else if (what < 95) {
                // A lookup finds the record a binary search of the model
                // finds (the only one, or one of several).
                const char *value = nullptr;
                int found = ini::LookupItem(ini.get(), section.c_str(), tag.c_str(), &value);
                OrderedModel *model = itemsOf(section, false);
                int position = model ? model->Search(tag) : 0;
                ASSERT_EQ(found, position ? 1 : 0);
                if (position) {
                    ASSERT_STREQ(value, model->At(position)->value.c_str());
                }
            } else if (what < 97) {
                checkDuplicates = !checkDuplicates;
                Ini_SetDuplicateChecking(ini.get(), checkDuplicates);
            } else {
                compare(); // a look at the order in the middle of the puts
            }
        }
        compare();
    }
}
