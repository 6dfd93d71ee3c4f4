import { useState } from 'react';
import { useTranslation } from 'react-i18next';

import { useTerm } from '../../app/useTerm';
import { TabBar } from '../../ui/TabBar';
import { BrandsTab } from './BrandsTab';
import { CategoriesTab } from './CategoriesTab';
import { ProductList } from './ProductList';
import { UnitsTab } from './UnitsTab';

const tabContent = {
  products: ProductList,
  categories: CategoriesTab,
  brands: BrandsTab,
  units: UnitsTab,
} as const;

type TabId = keyof typeof tabContent;

/** The catalogue and its reference lists; always opens on the product list. */
export function ProductsScreen() {
  const { t } = useTranslation();
  const term = useTerm();
  const [tab, setTab] = useState<TabId>('products');
  const tabs = [
    { id: 'products', label: term('products') },
    { id: 'categories', label: t('products.tabs.categories') },
    { id: 'brands', label: t('products.tabs.brands') },
    { id: 'units', label: t('products.tabs.units') },
  ];
  const Content = tabContent[tab];
  return (
    <div className="flex flex-col gap-4 p-4">
      <h1 className="text-2xl font-semibold">{term('products')}</h1>
      <TabBar tabs={tabs} value={tab} onChange={(id) => setTab(id as TabId)} label={term('products')} />
      <Content />
    </div>
  );
}
