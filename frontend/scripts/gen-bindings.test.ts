import { execFileSync, spawnSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

import ts from 'typescript';
import { afterAll, describe, expect, it } from 'vitest';

// @ts-expect-error the generator is a plain script without type declarations
import { bindingName, generate, generateWrites } from './gen-bindings.mjs';

const script = fileURLToPath(new URL('./gen-bindings.mjs', import.meta.url));
const fixture = fileURLToPath(new URL('./fixtures/catalog.sample.json', import.meta.url));
const catalog = JSON.parse(readFileSync(fixture, 'utf8'));
const work = mkdtempSync(join(tmpdir(), 'gen-bindings-'));
afterAll(() => rmSync(work, { recursive: true, force: true }));

const run = (...args: string[]) => spawnSync(process.execPath, [script, ...args], { encoding: 'utf8' });

/**
 * Type errors of a generated file compiled beside a stand-in for the bridge's result module (and
 * the `extra` modules, by file name).
 */
function typeErrors(generated: string, usage = '', extra: Record<string, string> = {}): string[] {
  const dir = mkdtempSync(join(work, 'tsc-'));
  writeFileSync(join(dir, 'bindings.gen.ts'), generated);
  for (const [name, text] of Object.entries(extra)) writeFileSync(join(dir, name), text);
  writeFileSync(
    join(dir, 'result.ts'),
    "export type CommandResult<T> = { status: 'ok'; data: T } | { status: 'error'; error: unknown };\n" +
      'export declare function callCommand<T>(name: string, args?: object): Promise<CommandResult<T>>;\n',
  );
  writeFileSync(join(dir, 'usage.ts'), usage);
  const program = ts.createProgram([join(dir, 'bindings.gen.ts'), join(dir, 'usage.ts')], {
    strict: true,
    noEmit: true,
    target: ts.ScriptTarget.ES2022,
    module: ts.ModuleKind.ESNext,
    moduleResolution: ts.ModuleResolutionKind.Bundler,
    lib: ['lib.es2022.d.ts'],
    types: [],
  });
  return ts.getPreEmitDiagnostics(program).map((d) => ts.flattenDiagnosticMessageText(d.messageText, '\n'));
}

describe('type expressions', () => {
  it.each([
    ['i64', 'number'],
    ['String?', 'string | null'],
    ['i64?[]', '(number | null)[]'],
    ['String[]?', 'string[] | null'],
    ['i64[3]', '[number, number, number]'],
    ['[String, i64?]', '[string, number | null]'],
    ['Page<UserAdminRow>[]', 'Page<UserAdminRow>[]'],
    ['null', 'null'],
    ['unknown', 'unknown'],
  ])('%s is written as %s', (expr, expected) => {
    const text = generate({ ...catalog, commands: [{ name: 'probe', docs: '', args: [], result: expr, writes: false }] });
    expect(text).toContain(`export function probe(): Promise<CommandResult<${expected}>>`);
  });

  it.each(['Page', 'Page<i64, i64>', 'Missing', 'i64[', '[i64', 'i64 String', 'List<>'])('refuses %j', (expr) => {
    expect(() => generate({ ...catalog, commands: [{ name: 'probe', docs: '', args: [], result: expr, writes: false }] })).toThrow();
    expect(() =>
      generate({ types: catalog.types, commands: [{ name: 'p', docs: '', args: [{ key: 'a', type: expr }], result: 'null', writes: false }] }),
    ).toThrow();
  });
});

describe('generated bindings for the sample catalogue', () => {
  const text = generate(catalog);

  it('compiles, and the bindings take their arguments with the declared types', () => {
    const usage = [
      "import { commands, type ImageChange, type Page, type UserAdminRow } from './bindings.gen';",
      "const change: ImageChange = { kind: 'set', dataUrl: 'data:,' };",
      'void commands.saveShopProfile(change, ["vehicles", "service_due"]);',
      'void commands.saveBrand(null, "Shell", true);',
      'void commands.customersWithPhone("0300", null);',
      'const page: Page<UserAdminRow> = { rows: [{ id: 1, name: "Ali", lockedUntil: null }], total: 1 };',
      'void page;',
      '// @ts-expect-error a module outside the enum',
      'void commands.saveShopProfile({ kind: "keep" }, ["rockets"]);',
      '// @ts-expect-error an internal enum variant without its fields',
      'const broken: ImageChange = { kind: "set" };',
      'void broken;',
    ].join('\n');
    expect(typeErrors(text, usage)).toEqual([]);
  });

  it('writes one binding per command in catalogue order, named in lowerCamelCase, with argument keys as given', () => {
    const exported = [...text.matchAll(/^export function (\w+)\(/gm)].map((m) => m[1]);
    expect(exported).toEqual(catalog.commands.map((c: { name: string }) => bindingName(c.name)));
    expect(text).toMatch(/export const commands = \{\n {2}appStatus,\n {2}login,\n {2}listUsers,/);
    expect(text).toContain("return callCommand('login', { userId, secret });");
    expect(text).toContain("return callCommand('app_status');");
  });

  it('lists every command name once, in catalogue order, as the CommandName type', () => {
    expect(text).toMatch(/export const commandNames = \[\n {2}'app_status',\n {2}'login',\n {2}'list_users',/);
    expect(text).toContain('export type CommandName = (typeof commandNames)[number];');
    const usage =
      "import type { CommandName } from './bindings.gen';\nconst known: CommandName = 'login';\n// @ts-expect-error not a command of the catalogue\nconst unknown: CommandName = 'log_in';\nvoid known; void unknown;";
    expect(typeErrors(text, usage)).toEqual([]);
  });

  it("types each command's argument object and answer by command name", () => {
    const usage = [
      "import type { AppStatus, CommandSignatures, UserAdminRow } from './bindings.gen';",
      "type Fake<N extends keyof CommandSignatures> = (args: CommandSignatures[N]['args']) => CommandSignatures[N]['answer'];",
      'declare const status: AppStatus;',
      "const login: Fake<'login'> = (args) => (args.userId > 0 && args.secret !== '' ? status : status);",
      "const users: Fake<'list_users'> = () => [] as UserAdminRow[];",
      "const save: Fake<'save_brand'> = (args) => (args.id === null ? null : null);",
      'void login; void users; void save;',
      '// @ts-expect-error an answer the command never gives',
      "const wrong: Fake<'list_users'> = () => ({ rows: [] });",
      '// @ts-expect-error an argument the command does not take',
      "const stray: Fake<'login'> = (args) => (args.pin ? status : status);",
      'void wrong; void stray;',
    ].join('\n');
    expect(typeErrors(text, usage)).toEqual([]);
  });

  it('keeps documentation, optional fields and nullable fields apart', () => {
    expect(text).toContain('/** The signed-in user, or null. */\n  session: UserAdminRow | null;');
    expect(text).toContain('  fontScalePct?: number;');
  });

  it.each([
    ['save_invoice', 'saveInvoice'],
    ['get_product', 'getProduct'],
    ['export_support_bundle', 'exportSupportBundle'],
    ['about', 'about'],
  ])('names %s %s', (command, binding) => {
    expect(bindingName(command)).toBe(binding);
  });

  it('writes the text limits as one constant table in catalogue order', () => {
    expect(text).toContain('export const textLimits = {\n  customerName: 120,\n  username: 32,\n  password: 64,\n} as const;');
    const usage = [
      "import { textLimits } from './bindings.gen';",
      'const longest: 120 = textLimits.customerName;',
      'void longest;',
      '// @ts-expect-error a field without a limit',
      'void textLimits.nickname;',
    ].join('\n');
    expect(typeErrors(text, usage)).toEqual([]);
    expect(generate({ types: [], commands: [] })).toContain('export const textLimits = {} as const;');
  });

  it.each([
    ['a list', [120]],
    ['a name that cannot be a property', { 'customer name': 120 }],
    ['a length that is not a whole number', { customerName: 12.5 }],
    ['a length of zero', { customerName: 0 }],
    ['a length written as text', { customerName: '120' }],
  ])('refuses text limits holding %s', (_, textLimits) => {
    expect(() => generate({ types: [], commands: [], textLimits })).toThrow(/textLimits/);
  });

  it('lists the commands the catalogue declares writing, in catalogue order, and refuses a command without the flag', () => {
    expect(text).toContain(
      "export const writingCommands = [\n  'login',\n  'save_brand',\n  'save_sales_targets',\n  'save_shop_profile',\n] as const satisfies readonly CommandName[];",
    );
    expect(typeErrors(text)).toEqual([]);
    for (const writes of [undefined, 'yes', 1]) {
      const probe = { types: [], commands: [{ name: 'probe', docs: '', args: [], result: 'null', writes }] };
      expect(() => generate(probe)).toThrow(/"writes"/);
    }
  });

  it('renames an argument that cannot be a parameter name but sends it under its own key', () => {
    const t = generate({
      types: [],
      commands: [{ name: 'pick', docs: '', args: [{ key: 'default', type: 'bool' }], result: 'null', writes: false }],
    });
    expect(t).toContain('export function pick(default_: boolean)');
    expect(t).toContain("callCommand('pick', { default: default_ })");
    expect(typeErrors(t)).toEqual([]);
  });

  it('refuses a catalogue whose names collide', () => {
    const twice = { types: [...catalog.types, catalog.types[0]], commands: [] };
    expect(() => generate(twice)).toThrow(/declared twice/);
    const sameBinding = { types: [], commands: [1, 2].map(() => ({ name: 'list_users', docs: '', args: [], result: 'null', writes: false })) };
    expect(() => generate(sameBinding)).toThrow(/twice/);
  });
});

describe("the shell's own calls", () => {
  const shellCalls = [
    { name: 'shell_pick_file', docs: 'A path, several, or null.', args: 'Module', answer: 'String | String[] | null' },
    { name: 'shell_restart', docs: '', args: null, answer: 'null' },
  ];

  it('names each call by its binding name and types its argument object and its answer, a union included', () => {
    const t = generate({ ...catalog, shellCalls });
    expect(t).toContain("  pickFile: 'shell_pick_file',");
    expect(t).toContain('  shell_pick_file: { args: Module; answer: string | string[] | null };');
    expect(t).toContain('  shell_restart: { args: Record<string, never>; answer: null };');
    const usage = [
      "import { shellCalls, type ShellCallSignatures } from './bindings.gen';",
      "const name: 'shell_pick_file' = shellCalls.pickFile;",
      "const answer: ShellCallSignatures[typeof name]['answer'] = ['a'];",
      '// @ts-expect-error a number is no answer of the call',
      "const wrong: ShellCallSignatures['shell_pick_file']['answer'] = 1;",
      'export { answer, wrong };',
    ].join('\n');
    expect(typeErrors(t, usage)).toEqual([]);
  });

  it('refuses a call outside the shell_ names, one whose name repeats a command binding, and a union among commands', () => {
    expect(() => generate({ ...catalog, shellCalls: [{ ...shellCalls[1], name: 'restart' }] })).toThrow(/shell_/);
    const command = { name: 'restart', docs: '', args: [], result: 'null', writes: false };
    expect(() => generate({ ...catalog, commands: [command], shellCalls })).toThrow(/twice/);
    expect(() => generate({ ...catalog, commands: [{ ...command, result: 'i64 | null' }] })).toThrow(/union/);
  });
});

describe('what each command makes stale', () => {
  // The page's key table, as the generated table sees it: a union of family names.
  const queryKeys = (families: string[]) => `export type QueryKeyName = ${families.map((f) => `'${f}'`).join(' | ')};\n`;
  const families = ['brands', 'productLookups', 'products', 'targets', 'dashboard', 'shopProfile', 'appStatus'];
  const moreFamilies = ['posContext', 'businessProfile', 'invoiceSettings', 'regionalSettings', 'retailSettings'];
  const compiled = (writes: string, known: string[]) =>
    typeErrors(generate(catalog), writes, { 'commandWrites.gen.ts': writes, 'queryKeys.ts': queryKeys(known) });

  it('gives every command its entry in catalogue order, a writer its families and a reader none', () => {
    const text = generateWrites(catalog);
    expect(text).toContain(
      [
        "  app_status: 'reads',",
        '  login: [],',
        "  list_users: 'reads',",
        "  save_brand: ['brands', 'productLookups', 'products'],",
        "  customers_with_phone: 'reads',",
        "  save_sales_targets: ['targets', 'dashboard'],",
        '  save_shop_profile: [',
        "    'shopProfile',",
      ].join('\n'),
    );
    expect(Math.max(...text.split('\n').map((line: string) => line.length))).toBeLessThanOrEqual(150);
    expect(compiled(text, [...families, ...moreFamilies])).toEqual([]);
  });

  it('does not type-check a family the key table lacks, or a table missing a command', () => {
    const text = generateWrites(catalog);
    expect(compiled(text, families).join('\n')).toContain('"posContext"');
    const withoutOne = generateWrites({ ...catalog, commands: catalog.commands.slice(1) });
    expect(compiled(withoutOne, [...families, ...moreFamilies]).join('\n')).toContain('app_status');
  });

  it.each([
    ['a writer without its families', { writes: true }, /lists no "stale"/],
    ['a writer whose families are not a list', { writes: true, stale: 'stock' }, /lists no "stale"/],
    ['a reader with families', { writes: false, stale: [] }, /reads but lists/],
    ['a family twice', { writes: true, stale: ['stock', 'stock'] }, /"stock" twice/],
    ['a family that cannot be a name', { writes: true, stale: ['stock list'] }, /not a key family/],
  ])('refuses %s', (_, declaration, fault) => {
    const probe = { types: [], commands: [{ name: 'probe', docs: '', args: [], result: 'null', ...declaration }] };
    expect(() => generateWrites(probe)).toThrow(fault);
  });
});

describe('command line', () => {
  it('writes both files, then --check passes until either differs or is missing', () => {
    const out = join(work, 'bindings.gen.ts');
    const writes = join(work, 'commandWrites.gen.ts');
    execFileSync(process.execPath, [script, fixture, '--out', out]);
    expect(readFileSync(out, 'utf8')).toBe(generate(catalog));
    expect(readFileSync(writes, 'utf8')).toBe(generateWrites(catalog));
    expect(run(fixture, '--check', '--out', out).status).toBe(0);

    writeFileSync(writes, readFileSync(writes, 'utf8').replace("'targets', ", ''));
    const staleWrites = run(fixture, '--check', '--out', out);
    expect(staleWrites.status).toBe(1);
    expect(staleWrites.stderr).toContain('commandWrites.gen.ts');
    // The script that rebuilds the catalogue and writes both files, as the recipe names it.
    expect(staleWrites.stderr).toContain('run: scripts/gen-bindings\n');
    expect(staleWrites.stderr).not.toContain('bindings.gen.ts');
    writeFileSync(writes, generateWrites(catalog));

    writeFileSync(out, readFileSync(out, 'utf8').replace('total: number', 'total: string'));
    const stale = run(fixture, '--check', '--out', out);
    expect(stale.status).toBe(1);
    expect(stale.stderr).toContain('stale');
    expect(stale.stderr).toContain('bindings.gen.ts');

    rmSync(out);
    expect(run(fixture, '--check', '--out', out).status).toBe(1);
  });

  it('--check notices a catalogue change against a file written from the old catalogue', () => {
    const out = join(work, 'old.gen.ts');
    const changed = join(work, 'changed.json');
    copyFileSync(fixture, join(work, 'same.json'));
    execFileSync(process.execPath, [script, join(work, 'same.json'), '--out', out]);
    writeFileSync(changed, JSON.stringify({ ...catalog, commands: catalog.commands.slice(1) }));
    expect(run(changed, '--check', '--out', out).status).toBe(1);
  });

  it('exits 2 and names the fault for a catalogue it cannot read', () => {
    const bad = join(work, 'bad.json');
    writeFileSync(bad, JSON.stringify({ types: [], commands: [{ name: 'x', docs: '', args: [], result: 'Nowhere', writes: false }] }));
    const r = run(bad, '--out', join(work, 'never.ts'));
    expect(r.status).toBe(2);
    expect(r.stderr).toContain('undeclared type "Nowhere"');
  });
});
