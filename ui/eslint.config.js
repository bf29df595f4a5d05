import js from '@eslint/js';
import globals from 'globals';
import reactHooks from 'eslint-plugin-react-hooks';
import tseslint from 'typescript-eslint';

// Plain .ts modules hold pure logic (parsers, rules, formatters, stores) and stay free of React;
// components live in .tsx files and hooks in use*.ts files.
const pureLogic = [
  'app/**/*.ts',
  'foundation/**/*.ts',
  'messages/**/*.ts',
  'spaces/**/*.ts',
  'design/**/*.ts',
];
const notPure = ['**/use*.ts', '**/*Context.ts', '**/*.test.ts', '**/*.d.ts'];

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'coverage/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    languageOptions: { globals: { ...globals.browser }, ecmaVersion: 2022 },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_' }],
    },
  },
  {
    files: pureLogic,
    ignores: notPure,
    rules: {
      'no-restricted-imports': [
        'error',
        {
          paths: [
            { name: 'react', message: 'Pure logic stays free of React.' },
            { name: 'react-dom', message: 'Pure logic stays free of React.' },
          ],
          patterns: [
            {
              group: ['react/*', 'react-dom/*', 'react-native-web*'],
              message: 'Pure logic stays free of React.',
            },
          ],
        },
      ],
    },
  },
  // The foundation is what the other parts stand on; it never reaches up into them. They meet
  // only in app/ (the entry and the route table). A path that climbs out of foundation/ is
  // recognised by its depth, since foundation/ has a spaces/ folder of its own.
  ...[1, 2, 3, 4].map((depth) => ({
    files: [`foundation/${'*/'.repeat(depth - 1)}*.{ts,tsx}`],
    rules: {
      '@typescript-eslint/no-restricted-imports': [
        'error',
        {
          patterns: [
            {
              regex: `^(\\.\\./){${depth}}(messages|spaces|app)(/|$)`,
              message: 'The foundation does not import from messages/, spaces/ or app/.',
            },
          ],
        },
      ],
    },
  })),
  {
    files: ['vite.config.ts', '**/*.{js,mjs}', '**/*.test.{ts,tsx}', 'test/**'],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
);
