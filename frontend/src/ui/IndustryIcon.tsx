import {
  Bike,
  CircleDot,
  Cog,
  Droplet,
  Hammer,
  Shirt,
  ShoppingBag,
  ShoppingBasket,
  Smartphone,
  Sparkles,
  Store,
  Wrench,
  type LucideIcon,
} from 'lucide-react';

const icons: Record<string, LucideIcon> = {
  droplet: Droplet,
  'circle-dot': CircleDot,
  wrench: Wrench,
  sparkles: Sparkles,
  cog: Cog,
  bike: Bike,
  'shopping-basket': ShoppingBasket,
  store: Store,
  shirt: Shirt,
  smartphone: Smartphone,
  hammer: Hammer,
  'shopping-bag': ShoppingBag,
};

export interface IndustryIconProps {
  /** The icon name of an industry card; an unknown name shows the shopping bag. */
  name: string;
  className?: string;
}

export function IndustryIcon({ name, className }: IndustryIconProps) {
  const Icon = Object.hasOwn(icons, name) ? icons[name] : ShoppingBag;
  return <Icon className={className} aria-hidden="true" />;
}
