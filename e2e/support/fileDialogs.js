// The page's own file dialog (browser mode) answered from inside the page, for tests whose subject
// is the flow around the dialog, not the dialog (e2e/file_dialog.test.js drives that one by hand).

/**
 * From now on every file dialog the page opens answers `path` (the one set last; null cancels):
 * a save or an open takes it as the file name (a whole path), replacing a file when asked; a folder
 * dialog lists it and chooses it. Each dialog is kept for `fileDialogsAsked` as
 * `{kind, proposedName, extensions}` (extensions as the dialog lists them, "*" for every file).
 */
export async function answerFileDialogs(page, path) {
  await page.evaluate((p) => {
    window.__dialogPath = p;
    if (window.__fileDialogsAsked) return;
    window.__fileDialogsAsked = [];

    // Resolves once `check` answers something, looked at again after each change of the page.
    const until = (check) =>
      new Promise((resolve) => {
        const found = check();
        if (found) return resolve(found);
        const watch = new MutationObserver(() => {
          const now = check();
          if (now) {
            watch.disconnect();
            resolve(now);
          }
        });
        watch.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
      });
    // React renders a change after the event that made it: the next task sees it.
    const rendered = () => new Promise((resolve) => setTimeout(resolve));
    const type = (input, value) => {
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    };
    const press = (input, key) => input.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    const button = (dialog, name) => [...dialog.querySelectorAll('button')].find((b) => b.textContent === name);

    const answer = async (dialog) => {
      await until(() => dialog.dataset.folder);
      const nameBox = dialog.querySelector('#file-dialog-name');
      const pathBox = dialog.querySelector('#file-dialog-path');
      const { kind, extensions } = dialog.dataset;
      window.__fileDialogsAsked.push({ kind, proposedName: nameBox ? nameBox.value : null, extensions });
      const wanted = window.__dialogPath;
      if (wanted === null) return button(dialog, 'Cancel').click();
      if (kind === 'folder') {
        type(pathBox, wanted);
        await rendered();
        press(pathBox, 'Enter');
        await until(() => dialog.dataset.folder === wanted);
        return button(dialog, 'Choose this folder').click();
      }
      type(nameBox, wanted);
      await rendered();
      press(nameBox, 'Enter');
      const replace = await until(() => !dialog.isConnected || button(dialog, 'Replace'));
      if (replace instanceof HTMLElement) replace.click();
    };

    const answered = new WeakSet();
    const notice = () => {
      const dialog = document.querySelector('[data-testid="file-dialog"]');
      if (dialog && !answered.has(dialog)) {
        answered.add(dialog);
        void answer(dialog);
      }
    };
    new MutationObserver(notice).observe(document.body, { childList: true, subtree: true });
  }, path);
}

/** The file dialogs the page opened since `answerFileDialogs`, in order. */
export async function fileDialogsAsked(page) {
  return page.evaluate(() => window.__fileDialogsAsked ?? []);
}
