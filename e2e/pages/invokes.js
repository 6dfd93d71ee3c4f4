// Records every command the page sends, by wrapping the bridge's invoke in the page. Call
// `watch()` again after each reload: a new page gets a new bridge object.
export class Invokes {
  constructor(page) {
    this.page = page;
  }

  async watch() {
    await this.page.waitForFunction(() => window.__TDM_IPC__ !== undefined);
    await this.page.evaluate(() => {
      const ipc = window.__TDM_IPC__;
      if (ipc.__watched) return;
      const send = ipc.invoke.bind(ipc);
      window.__sent = [];
      window.__answered = [];
      ipc.invoke = (name, args) => {
        window.__sent.push({ name, args });
        const answer = send(name, args);
        const done = () => window.__answered.push(name);
        answer.then(done, done);
        return answer;
      };
      ipc.__watched = true;
    });
  }

  async clear() {
    await this.page.evaluate(() => {
      window.__sent = [];
      window.__answered = [];
    });
  }

  /** Waits until the page has its answer to a command of this name sent since the last clear. */
  async answered(name) {
    await this.page.waitForFunction((n) => window.__answered.includes(n), name);
  }

  /** The commands sent since the last clear, optionally only those of one name. */
  async sent(name) {
    const all = await this.page.evaluate(() => window.__sent);
    return name ? all.filter((c) => c.name === name) : all;
  }

  /** Runs a command as the page would, answering its result or its error record. */
  async run(name, args = {}) {
    return this.page.evaluate(
      ([n, a]) => window.__TDM_IPC__.invoke(n, a).then((ok) => ({ ok }), (error) => ({ error })),
      [name, args],
    );
  }

  /** Runs a command that must succeed, answering its result; a refusal fails the test. */
  async must(name, args = {}) {
    const answer = await this.run(name, args);
    if (!('ok' in answer)) throw new Error(`${name}: ${JSON.stringify(answer.error)}`);
    return answer.ok;
  }
}
