package com.glebnik.game;

import android.app.Activity;
import android.app.AlertDialog;
import android.text.InputType;
import android.widget.EditText;
import java.security.SecureRandom;

/**
 * A question for a grown-up in front of everything that leaves the game: the product of two
 * numbers from 3 to 9, written out in words in the game's language (the texts the game's own
 * gate uses), answered with digits.
 * Three wrong answers, cancel or back count as not passed. The outcome is reported once.
 */
final class ParentalGate {
  interface Outcome {
    void done(boolean passed);
  }

  private static final int TRIES = 3;
  private static final String[] ENGLISH_NUMBERS = {
    "three", "four", "five", "six", "seven", "eight", "nine"
  };

  private final Activity activity;
  private final Outcome outcome;
  private final int first;
  private final int second;
  private int wrongAnswers;
  private String message;
  private boolean reported;

  ParentalGate(Activity activity, Outcome outcome) {
    this.activity = activity;
    this.outcome = outcome;
    SecureRandom random = new SecureRandom();
    first = 3 + random.nextInt(7);
    second = 3 + random.nextInt(7);
  }

  void show() {
    EditText answer = new EditText(activity);
    answer.setInputType(InputType.TYPE_CLASS_NUMBER);
    AlertDialog dialog = new AlertDialog.Builder(activity)
        .setTitle(text("PARENT_GATE_TITLE", "For grown-ups"))
        .setMessage(message == null ? question() : message + "\n" + question())
        .setView(answer)
        .setCancelable(true)
        .setPositiveButton(text("OK", "OK"), (d, which) -> check(answer.getText()))
        .setNegativeButton("✕", (d, which) -> report(false))
        .setOnCancelListener(d -> report(false))
        .create();
    dialog.show();
  }

  // A dialog closes on any button, so a wrong answer below the limit asks again.
  private void check(CharSequence typed) {
    if (String.valueOf(first * second).equals(String.valueOf(typed).trim())) {
      report(true);
    } else if (++wrongAnswers >= TRIES) {
      report(false);
    } else {
      message = text("PARENT_GATE_WRONG", "Not quite. Try again!");
      show();
    }
  }

  private void report(boolean passed) {
    if (reported) return;
    reported = true;
    outcome.done(passed);
  }

  private String question() {
    String template = text("PARENT_GATE_QUESTION", "How much is {a} times {b}?");
    return template.replace("{a}", number(first)).replace("{b}", number(second));
  }

  private static String number(int n) {
    return text("PARENT_GATE_" + n, ENGLISH_NUMBERS[n - 3]);
  }

  // The game's string table answers with the key itself when it has no such text.
  private static String text(String key, String english) {
    String found = GameJniInterface.nativeGetLocalizableString(key);
    return found == null || found.isEmpty() || found.equals(key) ? english : found;
  }
}
