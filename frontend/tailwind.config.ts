import type { Config } from 'tailwindcss';

// Colours are the program's tokens (styles/index.css): "H S% L%" triples, so any colour can be
// used whole or with an opacity suffix (bg-destructive/10).
const token = (name: string) => `hsl(var(--${name}) / <alpha-value>)`;

export default {
  content: ['./index.html', './src/**/*.{ts,tsx}'],
  theme: {
    extend: {
      colors: {
        background: token('background'),
        foreground: token('foreground'),
        card: { DEFAULT: token('card'), foreground: token('card-foreground') },
        primary: { DEFAULT: token('primary'), foreground: token('primary-foreground') },
        secondary: { DEFAULT: token('secondary'), foreground: token('secondary-foreground') },
        muted: { DEFAULT: token('muted'), foreground: token('muted-foreground') },
        accent: { DEFAULT: token('accent'), foreground: token('accent-foreground') },
        destructive: { DEFAULT: token('destructive'), foreground: token('destructive-foreground') },
        success: { DEFAULT: token('success'), foreground: token('success-foreground') },
        warning: { DEFAULT: token('warning'), foreground: token('warning-foreground') },
        highlight: { DEFAULT: token('highlight'), foreground: token('highlight-foreground') },
        border: token('border'),
        input: token('input'),
        ring: token('ring'),
      },
      borderColor: { DEFAULT: token('border') },
      ringColor: { DEFAULT: token('ring') },
      borderRadius: { lg: '0.5rem', md: '0.375rem', sm: '0.25rem' },
      fontFamily: {
        sans: ['Inter', 'Noto Naskh Arabic', 'Segoe UI', 'Roboto', 'Helvetica Neue', 'Arial', 'sans-serif'],
      },
      fontWeight: { normal: '400', medium: '500', semibold: '600', bold: '700' },
    },
  },
  plugins: [],
} satisfies Config;
