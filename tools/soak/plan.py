"""The lessons of the sanitizer soak: which characters are played, in which order, and how each
lesson is left. Shared by tools/soak/soak-script (the input script) and tools/soak/check-trace
(what the trace must show afterwards)."""

# The own set's characters in row order (Sets.xml); the row opens on the first.
CHARACTERS = ["BUNNY", "CATERPILLAR", "PTERO", "DRAGONFLY", "PARROT", "HEDGEHOG"]

# How the lessons leave, in turn: the final scene's done button; its back button, then the
# lesson's home button; the back key in the final scene and then in the lesson.
ENDINGS = ["done", "final back", "back key"]

# Turns of the 360 view in the lesson itself, and the one more after the final scene's back
# button.
TURNS_PER_LESSON = 2


class Lesson:
    def __init__(self, number, character, ending):
        self.number = number  # 1-based over the whole soak
        self.character = character  # index in CHARACTERS
        self.ending = ending

    @property
    def name(self):
        return CHARACTERS[self.character]

    @property
    def folder(self):
        """The name as folder, event payload and analytics parameter: "Bunny"."""
        return self.name.capitalize()

    @property
    def turns(self):
        return TURNS_PER_LESSON + (1 if self.ending == "final back" else 0)


def lessons(count, first):
    """Lessons first+1 .. first+count of the walk there and back along the row, right to the
    last character, left to the first, and so on, so no character is played twice in a row."""
    order = list(range(len(CHARACTERS))) + list(range(len(CHARACTERS) - 2, 0, -1))
    return [Lesson(first + i + 1, order[(first + i) % len(order)],
                   ENDINGS[(first + i) % len(ENDINGS)]) for i in range(count)]
